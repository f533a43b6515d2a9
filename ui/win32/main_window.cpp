#include "ui/win32/main_window.h"
// after windows.h, which it needs
#include <commctrl.h>

#include <cmath>

#include "ui/win32/line_fit.h"
#include "ui/win32/resource.h"
#include "ui/win32/stacking.h"
#include "ui/win32/utf16.h"

namespace ui::win32 {

namespace {

constexpr wchar_t kClassName[] = L"PrecislovanieForm1";
constexpr int kFirstCommandId = 100;

// No WS_CLIPCHILDREN: the group box paints only its frame and caption, so the
// window's background must be painted under it.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;

struct Dpi {
  int X;
  int Y;
};

// The screen's dots per inch; the program is dpi-aware, so these are real.
Dpi ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const Dpi dpi{GetDeviceCaps(screen, LOGPIXELSX), GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return dpi;
}

RECT ToPixels(const TwipsRect& place, Dpi dpi) {
  const int left = TwipsToPixels(place.Left, dpi.X);
  const int top = TwipsToPixels(place.Top, dpi.Y);
  return {left, top, left + TwipsToPixels(place.Width, dpi.X),
          top + TwipsToPixels(place.Height, dpi.Y)};
}

HFONT CreateFontFrom(const FontSpec& spec, Dpi dpi) {
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::lround(spec.PointSize * dpi.Y / 72.0));
  font.lfWeight = spec.Bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = spec.Italic ? TRUE : FALSE;
  font.lfCharSet = static_cast<BYTE>(spec.Charset);
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  const std::wstring face = Widen(spec.Face);
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&font);
}

// The fields' inner margins, in pixels at 96 dpi, as with the classic dialog
// font. The system's own, taken from the font, leave too little room: "0943"
// would scroll in Text1, and the longest lines would lose their ends.
constexpr int kFieldMargin = 1;

struct ControlClass {
  const wchar_t* Name;
  DWORD Style;
  DWORD ExStyle;
};

ControlClass ClassOf(const ControlSpec& spec) {
  switch (spec.Kind) {
    case ControlKind::Frame:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::Label:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Button:
      // Plain push buttons: none is the default button.
      return {L"BUTTON", BS_PUSHBUTTON, 0};
    case ControlKind::TextField: {
      DWORD style = ES_LEFT | ES_AUTOHSCROLL;
      if (spec.Centred) style = ES_CENTER | ES_AUTOHSCROLL;
      if (spec.ReadOnly) style |= ES_READONLY;
      if (spec.KeepsSelection) style |= ES_NOHIDESEL;
      return {L"EDIT", style, WS_EX_CLIENTEDGE};
    }
  }
  return {L"STATIC", 0, 0};
}

}  // namespace

int CommandIdOf(std::size_t index) {
  return kFirstCommandId + static_cast<int>(index);
}

bool MainWindow::Register(HINSTANCE instance) {
  const INITCOMMONCONTROLSEX toolTips{sizeof toolTips, ICC_BAR_CLASSES};
  InitCommonControlsEx(&toolTips);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PRECISLOVANIE),
                                                    IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                    GetSystemMetrics(SM_CYICON), LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PRECISLOVANIE),
                                                      IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

MainWindow::MainWindow(HINSTANCE instance) : instance_(instance) {
  const Dpi dpi = ScreenDpi();
  // The table gives the client area; the border and the caption lie outside.
  RECT frame = ToPixels(kForm.ClientPlace, dpi);
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  CreateWindowExW(kWindowExStyle, kClassName, Widen(kForm.Caption).c_str(), kWindowStyle,
                  frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                  nullptr, nullptr, instance, this);
}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
  for (HFONT font : fonts_) {
    if (font != nullptr) DeleteObject(font);
  }
}

HWND MainWindow::ControlHandle(ControlId id) const {
  const std::size_t index = ControlIndex(id);
  return index < controls_.size() ? controls_[index] : nullptr;
}

std::string MainWindow::Text(ControlId control) const {
  HWND handle = ControlHandle(control);
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(handle)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(handle, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void MainWindow::SetText(ControlId control, std::string_view text) {
  // WM_SETTEXT is not bound by EM_LIMITTEXT: a result longer than the field's
  // typing limit is shown whole.
  const std::wstring shown = Widen(text);
  HWND field = ControlHandle(control);
  SetWindowTextW(field, shown.c_str());
  if (Control(control).ReadOnly) SetToolTipText(field, ShowsWhole(field, shown) ? L"" : shown);
}

// Each result field is a tool of the tooltip; its text is empty, so that the
// tooltip does not show, while the field shows its text whole.
bool MainWindow::CreateToolTip(int maxWidth) {
  toolTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  if (toolTip_ == nullptr) return false;
  SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, maxWidth);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].Kind != ControlKind::TextField || !kControls[i].ReadOnly) continue;
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[i]);
    tool.lpszText = const_cast<wchar_t*>(L"");
    if (!SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool))) return false;
  }
  return true;
}

void MainWindow::SetToolTipText(HWND field, const std::wstring& text) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(field);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(toolTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::Close() {
  if (window_ != nullptr) DestroyWindow(window_);
}

const ControlSpec* MainWindow::SpecOf(HWND control) const {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (controls_[i] == control) return &kControls[i];
  }
  return nullptr;
}

bool MainWindow::CreateControls() {
  const Dpi dpi = ScreenDpi();
  for (std::size_t role = 0; role < kFonts.size(); ++role) {
    fonts_[role] = CreateFontFrom(kFonts[role], dpi);
  }
  HWND above = HWND_TOP;
  for (std::size_t index : StackingOrder()) {
    const ControlSpec& spec = kControls[index];
    const ControlClass controlClass = ClassOf(spec);
    // Frame1 holds the other controls in the table, but its origin is the
    // client origin: they can all be children of the window, and the dialog
    // manager and the colour messages then see them all.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | controlClass.Style |
                        (spec.TabStop ? WS_TABSTOP : 0);
    const RECT place = ToPixels(spec.Place, dpi);
    HWND control = CreateWindowExW(
        controlClass.ExStyle, controlClass.Name, Widen(spec.StartText).c_str(), style, place.left,
        place.top, place.right - place.left, place.bottom - place.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandIdOf(index))), instance_, nullptr);
    if (control == nullptr) return false;
    controls_[index] = control;
    SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = control;
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(fonts_[static_cast<std::size_t>(FontRoleOf(spec))]),
                 FALSE);
    if (spec.Kind != ControlKind::TextField) continue;
    // After WM_SETFONT, which sets the margins from the font.
    const int margin = MulDiv(kFieldMargin, dpi.X, 96);
    SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(margin, margin));
    if (spec.MaxLength > 0) {
      SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(spec.MaxLength), 0);
    }
  }
  // A long text wraps at the window's width.
  return CreateToolTip(TwipsToPixels(kForm.ClientPlace.Width, dpi.X));
}

// The focus goes back where it was, or at first to the first tab stop.
void MainWindow::RestoreFocus() {
  SetFocus(lastFocus_ != nullptr ? lastFocus_ : ControlHandle(TabCycle().front()));
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return CreateControls() ? 0 : -1;

    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) lastFocus_ = focus;
      } else {
        RestoreFocus();
      }
      return 0;

    case WM_SETFOCUS:
      RestoreFocus();
      return 0;

    case WM_COMMAND: {
      // Only the buttons' clicks have behaviour; IDOK and IDCANCEL from Enter
      // and Esc match no control.
      if (HIWORD(wParam) != BN_CLICKED) break;
      const int id = LOWORD(wParam);
      if (id >= kFirstCommandId && id < CommandIdOf(kControls.size())) {
        Click(kControls[static_cast<std::size_t>(id - kFirstCommandId)].Id, *this);
      }
      return 0;
    }

    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      // Every text field, read-only ones too, keeps the white field
      // background; result fields write in blue.
      const ControlSpec* spec = SpecOf(reinterpret_cast<HWND>(lParam));
      if (spec == nullptr || spec->Kind != ControlKind::TextField) break;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(
          dc, spec->BlueText ? static_cast<COLORREF>(kBlueTextBgr) : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }

    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;

    case WM_NCDESTROY: {
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      controls_ = {};
      lastFocus_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void DispatchFor(HWND window, MSG& message) {
  if (window != nullptr && IsWindow(window) && IsDialogMessageW(window, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunMessageLoop(HWND window) {
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) return 1;
    DispatchFor(window, message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace ui::win32
