// Whether an EDIT control shows a text whole: the text, in the control's
// font, fits its formatting rectangle, so it does not scroll wherever the
// caret stands.
#pragma once

#include <windows.h>

#include <string_view>

namespace ui::win32 {

// The formatting rectangle's width (EM_GETRECT): the client area less the
// margins.
int TextAreaWidth(HWND field);

// The text's width in the field's font (GetTextExtentPoint32W).
int TextWidth(HWND field, std::wstring_view text);

bool ShowsWhole(HWND field, std::wstring_view text);

}  // namespace ui::win32
