/*
 * Exercises the form's table of controls, its button commands and the list of its display texts
 * without a window toolkit. FakeView keeps one string per control and takes the place of the
 * window: Click reads the input texts from it and writes the results back, so the command tests
 * set texts, click and look at the map. The form tests need no view, as they read only the layout
 * table. The last test runs real conversions and looks for their texts in the list.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "renumbering/renumbering.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/shown_texts.h"
#include "ui/texts.h"

namespace ui {
namespace {

// A window without a toolkit: texts in a map, started from the table.
class FakeView : public FormView {
 public:
  FakeView() {
    for (const ControlSpec& control : kControls)
      texts_[control.Id] = std::string(control.StartText);
  }
  // Throws std::out_of_range for a control that has no entry, so a wrong id fails the test instead
  // of reading as an empty text.
  std::string Text(ControlId control) const override { return texts_.at(control); }
  void SetText(ControlId control, std::string_view text) override {
    // Adds an entry when the control has none, so a stray write also shows up when whole maps are
    // compared.
    texts_[control] = std::string(text);
  }
  void Close() override { Closed = true; }

  std::map<ControlId, std::string> texts_;
  bool Closed = false;
};

TEST(FormTest, TabIndicesAreDistinctAndTabStopsCycleThroughTheInputs) {
  std::set<int> indices;
  for (const ControlSpec& control : kControls) indices.insert(control.TabIndex);
  // A set drops duplicates, so equal sizes mean that no two controls share an index.
  EXPECT_EQ(indices.size(), kControls.size());
  EXPECT_EQ(TabCycle(), (std::array{ControlId::Text1, ControlId::Text6, ControlId::Command1}));
}

// Controls are compared with the frame's own left and top, so all places are in one coordinate
// system and not relative to the frame. The frame is in the table too and passes as lying within
// itself.
TEST(FormTest, ControlsLieInsideTheFrameAndTheFrameInsideTheClientArea) {
  const TwipsRect frame = Control(ControlId::Frame1).Place;
  EXPECT_LE(frame.Width, kForm.ClientPlace.Width);
  EXPECT_LE(frame.Height, kForm.ClientPlace.Height);
  for (const ControlSpec& control : kControls) {
    SCOPED_TRACE(std::string(control.Name));
    EXPECT_GE(control.Place.Left, frame.Left);
    EXPECT_GE(control.Place.Top, frame.Top);
    EXPECT_LE(control.Place.Left + control.Place.Width, frame.Left + frame.Width);
    EXPECT_LE(control.Place.Top + control.Place.Height, frame.Top + frame.Height);
    // Compares two truth values, so it works both ways: Text3, Text4 and Frame1 have the form as
    // parent, and no other control does. Those two text fields must still lie within the frame's
    // rectangle.
    EXPECT_EQ(control.Parent == ControlId::Form1, control.Id == ControlId::Text3 ||
                                                      control.Id == ControlId::Text4 ||
                                                      control.Id == ControlId::Frame1);
    // Every control the user reads something from has a name for screen readers.
    EXPECT_FALSE(control.AccessibleName.empty());
  }
}

// An inch has 1440 twips, so pixels are twips times dpi over 1440: 6150 * 96 / 1440 = 410, and at
// 144 dpi 615.
TEST(FormTest, TwipsBecomePixels) {
  EXPECT_EQ(TwipsToPixels(6150, 96), 410);
  EXPECT_EQ(TwipsToPixels(2940, 96), 196);
  EXPECT_EQ(TwipsToPixels(1650, 96), 110);
  EXPECT_EQ(TwipsToPixels(15, 96), 1);
  EXPECT_EQ(TwipsToPixels(6150, 144), 615);
  EXPECT_EQ(TwipsToPixels(375, 120), 31);  // 31.25
}

TEST(CommandsTest, ConvertWritesTheFiveResultTextsAndKeepsTheInputs) {
  FakeView view;
  // No text is set before this click, so the inputs are the table's start texts, 0814 in Text1 and
  // 0925 in Text6.
  EXPECT_TRUE(Click(ControlId::Command1, view));
  EXPECT_EQ(view.Text(ControlId::Text3), "Staré UTO: 0814 - Zlaté Moravce");
  EXPECT_EQ(view.Text(ControlId::Text4), "Nové UTO: 037 - Nitra");
  EXPECT_EQ(view.Text(ControlId::Text2), "037");
  EXPECT_EQ(view.Text(ControlId::Text7), "0925");
  EXPECT_EQ(view.Text(ControlId::Text5), "Miestne volania: Nitra, Zlaté Moravce");
  EXPECT_EQ(view.Text(ControlId::Text1), "0814");
  EXPECT_EQ(view.Text(ControlId::Text6), "0925");

  // A second click must change nothing: the results of the first must not feed into the next
  // conversion.
  const auto afterFirst = view.texts_;
  Click(ControlId::Command1, view);
  EXPECT_EQ(view.texts_, afterFirst);
  EXPECT_FALSE(view.Closed);
}

TEST(CommandsTest, AboutWritesThreeFieldsAndTheNextConversionReplacesThem) {
  FakeView view;
  view.SetText(ControlId::Text1, "087");
  view.SetText(ControlId::Text6, "30001");
  // Text3, Text4 and Text5 are shared with the conversion results, while the inputs in Text1 and
  // Text6 stay, which the conversion further down relies on.
  Click(ControlId::Command4, view);
  EXPECT_EQ(view.Text(ControlId::Text3), texts::AboutWebAddress);
  EXPECT_EQ(view.Text(ControlId::Text4), texts::AboutEmail);
  EXPECT_EQ(view.Text(ControlId::Text5), texts::AboutCredit);
  EXPECT_EQ(view.Text(ControlId::Text2), "");
  EXPECT_TRUE(view.Text(ControlId::Text4).starts_with("e-mail: "));

  // Prefix 087 with 30001 becomes 037 with 7330001: the digits 73 go in front of the old local
  // number.
  Click(ControlId::Command1, view);
  EXPECT_EQ(view.Text(ControlId::Text3), "Staré UTO: 087 - Nitra");
  EXPECT_EQ(view.Text(ControlId::Text4), "Nové UTO: 037 - Nitra");
  EXPECT_EQ(view.Text(ControlId::Text7), "7330001");
  EXPECT_EQ(view.Text(ControlId::Text5), "Miestne volania: Nitra, Zlaté Moravce");
}

TEST(CommandsTest, ExitClosesAndOtherControlsDoNothing) {
  FakeView view;
  const auto atStart = view.texts_;
  for (const ControlSpec& control : kControls) {
    // Buttons are skipped because they would write texts or close the view, and the comparison
    // with atStart after the loop would fail.
    if (control.Kind != ControlKind::Button) {
      EXPECT_FALSE(Click(control.Id, view));
    }
  }
  EXPECT_EQ(view.texts_, atStart);
  EXPECT_FALSE(view.Closed);
  Click(ControlId::Command2, view);
  EXPECT_TRUE(view.Closed);
}

// The fit checks of both windows measure this list: a text missing from it
// would go unmeasured.
TEST(ShownTextsTest, HoldEveryLineOfEveryConversionClassAndTheLongestNumbers) {
  std::set<std::pair<ControlId, std::string>> shown;
  for (const ShownText& text : EveryShownText()) {
    EXPECT_EQ(Control(text.Field).Kind, ControlKind::TextField);
    EXPECT_FALSE(text.Text.empty());
    shown.insert({text.Field, text.Text});
  }
  const auto has = [&shown](ControlId field, std::string_view text) {
    // The set holds a pair at most once, so a count of 1 means present, however often the list
    // repeats the text.
    return shown.count({field, std::string(text)}) == 1;
  };
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    SCOPED_TRACE(std::string(row.OldPrefix));
    // The local number is only a filler: the checks below look up the prefix and the three lines,
    // not the converted local number.
    const renumbering::ConversionResult result = renumbering::ConvertNumber(row.OldPrefix, "1");
    EXPECT_TRUE(has(ControlId::Text3, result.OldUtoLine));
    EXPECT_TRUE(has(ControlId::Text4, result.NewUtoLine));
    EXPECT_TRUE(has(ControlId::Text5, result.InfoLine));
    EXPECT_TRUE(has(ControlId::Text2, result.NewPrefix));
  }
  // The rows above are old prefixes only, so the info lines of the other classes are asked for by
  // name.
  EXPECT_TRUE(has(ControlId::Text5, renumbering::texts::AlreadyRenumbered));
  EXPECT_TRUE(has(ControlId::Text5, renumbering::texts::MobileUnchanged));
  EXPECT_TRUE(has(ControlId::Text5, renumbering::texts::UnknownPrefix));
  EXPECT_TRUE(has(ControlId::Text3, texts::AboutWebAddress));
  EXPECT_TRUE(has(ControlId::Text4, texts::AboutEmail));
  EXPECT_TRUE(has(ControlId::Text5, texts::AboutCredit));
  // Which digit is widest depends on the font, so the list must hold a full-length run of each
  // one, such as "0000" to "9999" for the prefix fields.
  for (const char digit : std::string_view("0123456789")) {
    EXPECT_TRUE(has(ControlId::Text1, std::string(4, digit)));
    EXPECT_TRUE(has(ControlId::Text2, std::string(4, digit)));
    EXPECT_TRUE(has(ControlId::Text6, std::string(7, digit)));
    // Seven typed digits and the longest lead digits.
    EXPECT_TRUE(has(ControlId::Text7, std::string(9, digit)));
  }
}

}  // namespace
}  // namespace ui
