// Start-up of the Windows program: creates and shows the main window and runs
// its message loop until the window is closed.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include "ui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // Loads the themed controls that the manifest asks for.
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  if (!ui::win32::MainWindow::Register(instance)) return 1;
  ui::win32::MainWindow window(instance);
  if (window.Handle() == nullptr) return 1;
  ShowWindow(window.Handle(), showCommand);
  UpdateWindow(window.Handle());
  return ui::win32::RunMessageLoop(window.Handle());
}
