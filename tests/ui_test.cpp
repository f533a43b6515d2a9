#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "commands.h"
#include "form.h"
#include "texts.h"

namespace ui {
namespace {

// A window without a toolkit: texts in a map, started from the table.
class FakeView : public FormView {
 public:
  FakeView() {
    for (const ControlSpec& control : kControls)
      texts_[control.id] = std::string(control.startText);
  }
  std::string Text(ControlId control) const override { return texts_.at(control); }
  void SetText(ControlId control, std::string_view text) override {
    texts_[control] = std::string(text);
  }
  void Close() override { closed = true; }

  std::map<ControlId, std::string> texts_;
  bool closed = false;
};

TEST(FormTest, TabIndicesAreDistinctAndTabStopsCycleThroughTheInputs) {
  std::set<int> indices;
  for (const ControlSpec& control : kControls) indices.insert(control.tabIndex);
  EXPECT_EQ(indices.size(), kControls.size());
  EXPECT_EQ(TabCycle(), (std::array{ControlId::Text1, ControlId::Text6, ControlId::Command1}));
}

TEST(FormTest, ControlsLieInsideTheFrameAndTheFrameInsideTheClientArea) {
  const TwipsRect frame = Control(ControlId::Frame1).place;
  EXPECT_LE(frame.width, kForm.clientPlace.width);
  EXPECT_LE(frame.height, kForm.clientPlace.height);
  for (const ControlSpec& control : kControls) {
    SCOPED_TRACE(std::string(control.name));
    EXPECT_GE(control.place.left, frame.left);
    EXPECT_GE(control.place.top, frame.top);
    EXPECT_LE(control.place.left + control.place.width, frame.left + frame.width);
    EXPECT_LE(control.place.top + control.place.height, frame.top + frame.height);
    EXPECT_EQ(control.parent == ControlId::Form1, control.id == ControlId::Text3 ||
                                                      control.id == ControlId::Text4 ||
                                                      control.id == ControlId::Frame1);
    // Every control the user reads something from has a name for screen readers.
    EXPECT_FALSE(control.accessibleName.empty());
  }
}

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
  EXPECT_TRUE(Click(ControlId::Command1, view));
  EXPECT_EQ(view.Text(ControlId::Text3), "Staré UTO: 0814 - Zlaté Moravce");
  EXPECT_EQ(view.Text(ControlId::Text4), "Nové UTO: 037 - Nitra");
  EXPECT_EQ(view.Text(ControlId::Text2), "037");
  EXPECT_EQ(view.Text(ControlId::Text7), "0925");
  EXPECT_EQ(view.Text(ControlId::Text5), "Miestne volania: Nitra, Zlaté Moravce");
  EXPECT_EQ(view.Text(ControlId::Text1), "0814");
  EXPECT_EQ(view.Text(ControlId::Text6), "0925");

  const auto afterFirst = view.texts_;
  Click(ControlId::Command1, view);
  EXPECT_EQ(view.texts_, afterFirst);
  EXPECT_FALSE(view.closed);
}

TEST(CommandsTest, AboutWritesThreeFieldsAndTheNextConversionReplacesThem) {
  FakeView view;
  view.SetText(ControlId::Text1, "087");
  view.SetText(ControlId::Text6, "30001");
  Click(ControlId::Command4, view);
  EXPECT_EQ(view.Text(ControlId::Text3), texts::AboutWebAddress);
  EXPECT_EQ(view.Text(ControlId::Text4), texts::AboutEmail);
  EXPECT_EQ(view.Text(ControlId::Text5), texts::AboutCredit);
  EXPECT_EQ(view.Text(ControlId::Text2), "");
  EXPECT_TRUE(view.Text(ControlId::Text4).starts_with("e-mail: "));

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
    if (control.kind != ControlKind::Button) {
      EXPECT_FALSE(Click(control.id, view));
    }
  }
  EXPECT_EQ(view.texts_, atStart);
  EXPECT_FALSE(view.closed);
  Click(ControlId::Command2, view);
  EXPECT_TRUE(view.closed);
}

}  // namespace
}  // namespace ui
