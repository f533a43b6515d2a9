/*
 * Tells whether an edit control shows a text whole by comparing the text's width in the control's
 * font with its formatting rectangle, both in pixels.
 */
#include "ui/win32/line_fit.h"

namespace ui::win32 {

int TextAreaWidth(HWND field) {
  RECT area{};
  SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  return area.right - area.left;
}

int TextWidth(HWND field, std::wstring_view text) {
  HDC dc = GetDC(field);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(field, WM_GETFONT, 0, 0));
  // WM_GETFONT returns null when the control uses the system font.
  const HGDIOBJ before = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(field, dc);
  return size.cx;
}

bool ShowsWhole(HWND field, std::wstring_view text) {
  return TextWidth(field, text) <= TextAreaWidth(field);
}

}  // namespace ui::win32
