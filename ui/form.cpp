/*
 * Holds the window's layout as constant tables and answers questions about them: where a control
 * stands, which controls Tab visits, which font a control uses, and how many pixels a length
 * takes. The lookups scan kControls by id or tab index, so its order can serve stacking alone.
 * Nothing here changes at run time.
 */
#include "ui/form.h"

#include <algorithm>
#include <cmath>

#include "ui/texts.h"

namespace ui {

// At 96 dpi the client area comes to 410 by 196 pixels, just over the 409 by 193 of Frame1.
const FormSpec kForm{texts::Caption, {1650, 1440, 6150, 2940}};

// clang-format off
const std::array<ControlSpec, 13> kControls = {{
  // id, name, kind, parent, {left, top, width, height}, start text, accessible name,
  //   maxLength, readOnly, centred, blueText, largeFont, tabStop, keepsSelection, tabIndex
  {ControlId::Text4, "Text4", ControlKind::TextField, ControlId::Form1, {3120, 1440, 2895, 375},
   texts::NewUtoStart, texts::NameNewUto, 0, true, false, true, false, false, false, 6},
  {ControlId::Text3, "Text3", ControlKind::TextField, ControlId::Form1, {120, 1440, 3015, 375},
   texts::OldUtoStart, texts::NameOldUto, 0, true, false, true, false, false, true, 7},
  {ControlId::Frame1, "Frame1", ControlKind::Frame, ControlId::Form1, {0, 0, 6135, 2895},
   texts::FrameCaption, texts::FrameCaption, 0, false, false, false, false, false, false, 8},
  {ControlId::Command4, "Command4", ControlKind::Button, ControlId::Frame1, {5640, 2400, 375, 375},
   texts::AboutButton, texts::NameAbout, 0, false, false, false, false, false, false, 5},
  {ControlId::Command2, "Command2", ControlKind::Button, ControlId::Frame1, {3240, 2400, 1215, 375},
   texts::ExitButton, texts::NameExit, 0, false, false, false, false, false, false, 4},
  {ControlId::Command1, "Command1", ControlKind::Button, ControlId::Frame1, {1800, 2400, 1215, 375},
   texts::ConvertButton, texts::NameConvert, 0, false, false, false, false, true, false, 3},
  {ControlId::Text7, "Text7", ControlKind::TextField, ControlId::Frame1, {4200, 840, 1815, 495},
   "", texts::NameNewLocalNumber, 7, true, false, true, true, false, false, 12},
  {ControlId::Text6, "Text6", ControlKind::TextField, ControlId::Frame1, {4200, 240, 1815, 495},
   texts::OldLocalNumberStart, texts::NameOldLocalNumber, 7, false, false, false, true, true, false, 2},
  {ControlId::Text5, "Text5", ControlKind::TextField, ControlId::Frame1, {120, 1920, 5895, 375},
   texts::InfoStart, texts::NameInfo, 0, true, false, true, false, false, false, 0},
  {ControlId::Text2, "Text2", ControlKind::TextField, ControlId::Frame1, {3360, 840, 855, 495},
   "", texts::NameNewPrefix, 4, true, true, true, true, false, false, 11},
  {ControlId::Text1, "Text1", ControlKind::TextField, ControlId::Frame1, {3360, 240, 855, 495},
   texts::OldPrefixStart, texts::NameOldPrefix, 4, false, true, false, true, true, false, 1},
  {ControlId::Label1Element3, "Label1(3)", ControlKind::Label, ControlId::Frame1, {120, 840, 3255, 495},
   texts::NewNumberCaption, texts::NewNumberCaption, 0, false, false, false, true, false, false, 10},
  {ControlId::Label1Element2, "Label1(2)", ControlKind::Label, ControlId::Frame1, {120, 240, 3255, 495},
   texts::OldNumberCaption, texts::OldNumberCaption, 0, false, false, false, true, false, false, 9},
}};
// clang-format on

std::size_t ControlIndex(ControlId id) {
  // Form1 has no entry in the table; an id without one gives kControls.size(), 13, which is not a
  // valid index.
  const auto it = std::find_if(kControls.begin(), kControls.end(),
                               [id](const ControlSpec& control) { return control.Id == id; });
  return static_cast<std::size_t>(it - kControls.begin());
}

// The id must have an entry in kControls, since the index is used unchecked; Form1 must not be
// passed.
const ControlSpec& Control(ControlId id) {
  return kControls[ControlIndex(id)];
}

// Takes the tab indices 0 to 12 in turn and looks for the control with each, which sorts the tab
// stops without reordering the table. With the present entries it gives Text1 (1), Text6 (2) and
// Command1 (3).
std::array<ControlId, 3> TabCycle() {
  std::array<ControlId, 3> cycle{};
  std::size_t count = 0;
  for (int tabIndex = 0; tabIndex < static_cast<int>(kControls.size()); ++tabIndex) {
    for (const ControlSpec& control : kControls) {
      // The array's size is fixed, so a fourth tab stop would be left out; with fewer than three,
      // the places left over would hold Form1, the enumerator with value 0.
      if (control.TabIndex == tabIndex && control.TabStop && count < cycle.size()) {
        cycle[count++] = control.Id;
      }
    }
  }
  return cycle;
}

FontRole FontRoleOf(const ControlSpec& control) {
  // Tested before the kind: Text1 is a text field but gets the large font, while Text3 gets the
  // line font.
  if (control.LargeFont) return FontRole::Large;
  return control.Kind == ControlKind::TextField ? FontRole::Line : FontRole::Dialog;
}

const FontSpec& FontOf(const ControlSpec& control) {
  // The role's value is the index, so FontRole and kFonts must keep the same order.
  return kFonts[static_cast<std::size_t>(FontRoleOf(control))];
}

int TwipsToPixels(int twips, int dotsPerInch) {
  // Multiplying as double keeps the fraction for rounding, and halves go away from zero: 375 twips
  // are 25 pixels at 96 dpi, and 37.5, so 38, at 144 dpi.
  return static_cast<int>(std::lround(static_cast<double>(twips) * dotsPerInch / 1440.0));
}

}  // namespace ui
