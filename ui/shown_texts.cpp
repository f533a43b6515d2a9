/*
 * Gathers texts field by field into one list: start texts first, then the results of sample
 * conversions, the about texts and the longest digit strings. The conversions run through the same
 * renumbering::ConvertNumber as the window's command, so the list follows its tables. Duplicates
 * may remain; empty texts are removed at the end.
 */
#include "ui/shown_texts.h"

#include <algorithm>
#include <string_view>

#include "renumbering/renumbering.h"
#include "ui/texts.h"

namespace ui {

namespace {

// The local number is a fixed "1", and NewLocalNumber is not collected: the longest numbers added
// later for Text7 stand in for it.
void AddConversion(std::vector<ShownText>& texts, std::string_view prefix) {
  const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, "1");
  texts.push_back({ControlId::Text3, std::string(result.OldUtoLine)});
  texts.push_back({ControlId::Text4, std::string(result.NewUtoLine)});
  texts.push_back({ControlId::Text5, std::string(result.InfoLine)});
  texts.push_back({ControlId::Text2, std::string(result.NewPrefix)});
}

// The longest a number field's text gets, once with every digit: digits
// need not be equally wide.
void AddLongestNumbers(std::vector<ShownText>& texts, ControlId field, std::size_t length) {
  for (char digit = '0'; digit <= '9'; ++digit)
    texts.push_back({field, std::string(length, digit)});
}

// The largest number of lead digits in any rule, or 0 if there are no rules.
std::size_t LongestLeadDigits() {
  std::size_t longest = 0;
  for (const renumbering::LocalNumberRule& rule : renumbering::LocalNumberRules) {
    longest = std::max(longest, rule.LeadDigits.size());
  }
  return longest;
}

}  // namespace

std::vector<ShownText> EveryShownText() {
  std::vector<ShownText> texts;
  for (const ControlSpec& control : kControls) {
    if (control.Kind == ControlKind::TextField && !control.StartText.empty()) {
      texts.push_back({control.Id, std::string(control.StartText)});
    }
  }
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    AddConversion(texts, row.OldPrefix);
  }
  // One prefix stands for each of these two lists, and neither list may be empty, as front() needs
  // an element.
  AddConversion(texts, renumbering::NewPrefixes.front());
  AddConversion(texts, renumbering::MobilePrefixes.front());
  AddConversion(texts, "0000");
  texts.push_back({ControlId::Text3, std::string(texts::AboutWebAddress)});
  texts.push_back({ControlId::Text4, std::string(texts::AboutEmail)});
  texts.push_back({ControlId::Text5, std::string(texts::AboutCredit)});

  // Takes the lengths from the control table, so a changed MaxLength carries over: 4 for Text1
  // gives "0000" to "9999".
  const auto typingLimit = [](ControlId id) {
    return static_cast<std::size_t>(Control(id).MaxLength);
  };
  AddLongestNumbers(texts, ControlId::Text1, typingLimit(ControlId::Text1));
  AddLongestNumbers(texts, ControlId::Text2, typingLimit(ControlId::Text2));
  AddLongestNumbers(texts, ControlId::Text6, typingLimit(ControlId::Text6));
  // A new local number may get lead digits in front of the old one.
  AddLongestNumbers(texts, ControlId::Text7, typingLimit(ControlId::Text7) + LongestLeadDigits());
  // Empty results add nothing to measure.
  std::erase_if(texts, [](const ShownText& shown) { return shown.Text.empty(); });
  return texts;
}

}  // namespace ui
