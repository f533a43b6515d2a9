#include "fast_path.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace batch {

namespace {

using renumbering::Outcome;

// Prefixes of two to four digits with their leading zero, by the value of
// their digits: the table's index is kOffset[length] + value.
constexpr std::size_t kMinPrefix = 2;
constexpr std::size_t kMaxPrefix = 4;
constexpr std::array<std::size_t, kMaxPrefix + 1> kOffset = {0, 0, 0, 10, 110};
constexpr std::size_t kEntries = 1110;

struct PrefixEntry {
  Outcome outcome = Outcome::Unknown;
  bool lengthens = false;  // some LocalNumberRule names this prefix
  std::string_view newPrefix;
};

std::size_t DigitsValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

std::size_t IndexOf(std::string_view prefix) {
  return kOffset[prefix.size()] + DigitsValue(prefix);
}

const std::array<PrefixEntry, kEntries>& Entries() {
  static const auto entries = [] {
    std::array<PrefixEntry, kEntries> table{};
    const auto put = [&table](std::string_view prefix, Outcome outcome,
                              std::string_view newPrefix) {
      if (prefix.size() < kMinPrefix || prefix.size() > kMaxPrefix || prefix[0] != '0') return;
      PrefixEntry& entry = table[IndexOf(prefix)];
      // ClassifyPrefix's order: old before new before mobile.
      if (entry.outcome != Outcome::Unknown) return;
      entry.outcome = outcome;
      entry.newPrefix = newPrefix;
      entry.lengthens = std::any_of(
          renumbering::LocalNumberRules.begin(), renumbering::LocalNumberRules.end(),
          [prefix](const renumbering::LocalNumberRule& rule) { return rule.OldPrefix == prefix; });
    };
    for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
      put(row.OldPrefix, Outcome::Converted, row.NewPrefix);
    }
    for (const std::string_view prefix : renumbering::NewPrefixes) {
      put(prefix, Outcome::AlreadyNew, prefix);
    }
    for (const std::string_view prefix : renumbering::MobilePrefixes) {
      put(prefix, Outcome::Mobile, prefix);
    }
    return table;
  }();
  return entries;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Put(renumbering::NationalNumber& number, std::string_view text) {
  std::copy(text.begin(), text.end(), number.digits.begin() + number.length);
  number.length = static_cast<std::uint8_t>(number.length + text.size());
}

}  // namespace

bool TryFastConversion(std::string_view text, renumbering::WholeConversion& conversion) {
  // "0PP LLLLL": a national prefix ("00" starts an international form), one
  // blank, a local number that does not begin with 0, ten digits at most.
  const std::size_t blank = text.find(' ');
  if (blank < kMinPrefix || blank > kMaxPrefix ||
      text.size() - 1 > renumbering::kMaxNationalDigits) {
    return false;
  }
  const std::string_view prefix = text.substr(0, blank);
  const std::string_view local = text.substr(blank + 1);
  if (prefix[0] != '0' || prefix[1] == '0' || local.empty() || local[0] == '0' ||
      !AllDigits(prefix) || !AllDigits(local)) {
    return false;
  }
  const PrefixEntry& entry = Entries()[IndexOf(prefix)];
  conversion = {};
  conversion.outcome = entry.outcome;
  Put(conversion.oldNumber, prefix);
  conversion.oldNumber.prefixLength = static_cast<std::uint8_t>(prefix.size());
  Put(conversion.oldNumber, local);
  if (entry.outcome == Outcome::Unknown) return true;

  renumbering::NationalNumber& number = conversion.newNumber;
  Put(number, entry.newPrefix);
  number.prefixLength = number.length;
  if (entry.lengthens) {
    const renumbering::LocalNumberRule* rule =
        renumbering::FindLocalNumberRule(prefix, DigitsValue(local));
    if (rule != nullptr) Put(number, rule->LeadDigits);
  }
  Put(number, local);
  return true;
}

}  // namespace batch
