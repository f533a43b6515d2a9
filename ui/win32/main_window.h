// Form1 as a Win32 window: a top-level window whose child controls are built
// from ui::kControls, and ui::FormView over its EDIT controls.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "ui/commands.h"
#include "ui/form.h"

namespace ui::win32 {

class MainWindow final : public FormView {
 public:
  // Registers the window class; once a process, before the first window.
  static bool Register(HINSTANCE instance);

  // Creates the window and its controls, hidden; Handle() is null on failure.
  explicit MainWindow(HINSTANCE instance);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return window_; }
  HWND ControlHandle(ControlId id) const;
  HWND ToolTipHandle() const { return toolTip_; }

  std::string Text(ControlId control) const override;
  void SetText(ControlId control, std::string_view text) override;
  void Close() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool CreateControls();
  bool CreateToolTip(int maxWidth);
  void SetToolTipText(HWND field, const std::wstring& text);
  void RestoreFocus();
  const ControlSpec* SpecOf(HWND control) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND lastFocus_ = nullptr;                       // restored when the window is activated again
  std::array<HFONT, kFonts.size()> fonts_{};       // by FontRole
  HWND toolTip_ = nullptr;                         // shows a result its field cannot show whole
  std::array<HWND, kControls.size()> controls_{};  // in the order of kControls
};

// The control id of kControls[index] in WM_COMMAND. No control gets IDOK (1)
// or IDCANCEL (2), so Enter and Esc, which the dialog manager turns into
// those, do nothing.
int CommandIdOf(std::size_t index);

// One message of the loop: the dialog manager takes Tab, Enter and Esc first.
void DispatchFor(HWND window, MSG& message);

// Runs the message loop until WM_QUIT; returns its exit code.
int RunMessageLoop(HWND window);

}  // namespace ui::win32
