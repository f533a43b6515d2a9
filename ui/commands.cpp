/*
 * Runs the window's commands: Click maps a button to its command, and each command acts only
 * through the FormView it is given. A conversion reads two input fields, makes one call to
 * renumbering::ConvertNumber and spreads its result over five other fields.
 */
#include "ui/commands.h"

#include "renumbering/renumbering.h"
#include "ui/texts.h"

namespace ui {

void Convert(FormView& view) {
  const std::string prefix = view.Text(ControlId::Text1);
  const std::string localNumber = view.Text(ControlId::Text6);
  const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, localNumber);
  view.SetText(ControlId::Text3, result.OldUtoLine);
  view.SetText(ControlId::Text4, result.NewUtoLine);
  view.SetText(ControlId::Text2, result.NewPrefix);
  view.SetText(ControlId::Text7, result.NewLocalNumber);
  view.SetText(ControlId::Text5, result.InfoLine);
}

// Reuses three of the conversion's result fields, so Text2 and Text7 keep the number converted
// last.
void About(FormView& view) {
  view.SetText(ControlId::Text3, texts::AboutWebAddress);
  view.SetText(ControlId::Text4, texts::AboutEmail);
  view.SetText(ControlId::Text5, texts::AboutCredit);
}

void Exit(FormView& view) { view.Close(); }

bool Click(ControlId control, FormView& view) {
  switch (control) {
    case ControlId::Command1:
      Convert(view);
      return true;
    case ControlId::Command2:
      Exit(view);
      return true;
    case ControlId::Command4:
      About(view);
      return true;
    default:
      return false;
  }
}

}  // namespace ui
