// The window's three commands, written once against the small interface
// through which a toolkit shows the window's texts.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"

namespace ui {

// What the commands need of a window: read and write a control's text (UTF-8)
// and close it. Each toolkit implements it over its own widgets.
class FormView {
 public:
  virtual ~FormView() = default;
  virtual std::string Text(ControlId control) const = 0;
  virtual void SetText(ControlId control, std::string_view text) = 0;
  virtual void Close() = 0;
};

// Command1: converts the typed number and shows the five result texts; the
// input fields keep what was typed.
void Convert(FormView& view);

// Command4: shows where to get the program, its authors' address and credit.
void About(FormView& view);

// Command2: ends the program at once.
void Exit(FormView& view);

// Runs the command of a button; clicks elsewhere do nothing. Returns whether
// the control is a button.
bool Click(ControlId control, FormView& view);

}  // namespace ui
