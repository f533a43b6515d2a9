#include "renumbering/renumbering.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "renumbering/todays_plan.h"

namespace renumbering {

namespace {

// "Staré UTO: ", "Nové UTO: " and "Miestne volania: " joined with the texts
// of each row, once for the program's run, so that a conversion only points
// at them.
struct ComposedLines {
  std::string OldUtoLine;
  std::string NewUtoLine;
  std::string InfoLine;
};

std::string Join(std::string_view label, std::string_view text) {
  std::string line;
  line.reserve(label.size() + text.size());
  line.append(label).append(text);
  return line;
}

const ComposedLines& ComposedLinesOf(const RenumberingRow& row) {
  static const auto composed = [] {
    std::array<ComposedLines, RenumberingTable.size()> lines;
    for (std::size_t i = 0; i < RenumberingTable.size(); ++i) {
      const RenumberingRow& r = RenumberingTable[i];
      lines[i] = {Join(texts::OldUtoLabel, r.OldUto), Join(texts::NewUtoLabel, r.NewUto),
                  Join(texts::LocalCallsLabel, r.LocalCalls)};
    }
    return lines;
  }();
  return composed[static_cast<std::size_t>(&row - RenumberingTable.data())];
}

template <std::size_t N>
const std::string_view* FindIn(const std::array<std::string_view, N>& set,
                               std::string_view prefix) {
  const auto it = std::find(set.begin(), set.end(), prefix);
  return it == set.end() ? nullptr : &*it;
}

}  // namespace

const RenumberingRow* FindRenumberingRow(std::string_view prefix) {
  const auto it =
      std::find_if(RenumberingTable.begin(), RenumberingTable.end(),
                   [prefix](const RenumberingRow& row) { return row.OldPrefix == prefix; });
  return it == RenumberingTable.end() ? nullptr : &*it;
}

bool IsNewPrefix(std::string_view prefix) {
  return FindIn(NewPrefixes, prefix) != nullptr;
}

bool IsMobilePrefix(std::string_view prefix) {
  return FindIn(MobilePrefixes, prefix) != nullptr;
}

const LocalNumberRule* FindLocalNumberRule(std::string_view prefix, std::uint64_t value) {
  for (const LocalNumberRule& rule : LocalNumberRules) {
    if (rule.OldPrefix == prefix && InBand(rule, value)) return &rule;
  }
  return nullptr;
}

std::optional<std::uint64_t> ReadLocalNumber(std::string_view text) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  bool anyDigit = false;
  for (const char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  if (!anyDigit) return std::nullopt;
  return value;
}

std::string_view LeadDigitsFor(std::string_view prefix, std::string_view localNumber) {
  const std::optional<std::uint64_t> value = ReadLocalNumber(localNumber);
  const LocalNumberRule* rule = value ? FindLocalNumberRule(prefix, *value) : nullptr;
  return rule != nullptr ? rule->LeadDigits : std::string_view{};
}

PrefixClass ClassifyPrefix(std::string_view prefix) {
  if (FindRenumberingRow(prefix) != nullptr) return PrefixClass::Old;
  if (IsNewPrefix(prefix)) return PrefixClass::New;
  if (IsMobilePrefix(prefix)) return PrefixClass::Mobile;
  return PrefixClass::Unknown;
}

ConversionResult ConvertNumber(std::string_view prefix, std::string_view localNumber) {
  ConversionResult result{texts::OldUtoLabel, texts::NewUtoLabel, {}, {}, texts::UnknownPrefix};

  if (const RenumberingRow* row = FindRenumberingRow(prefix)) {
    const ComposedLines& lines = ComposedLinesOf(*row);
    result.OldUtoLine = lines.OldUtoLine;
    result.NewUtoLine = lines.NewUtoLine;
    result.NewPrefix = row->NewPrefix;
    result.InfoLine = lines.InfoLine;
  } else if (const std::string_view* newPrefix = FindIn(NewPrefixes, prefix)) {
    // Already new: the prefix shown is the one typed, which is this entry.
    result.NewPrefix = *newPrefix;
    result.InfoLine = texts::AlreadyRenumbered;
  } else if (const std::string_view* mobilePrefix = FindIn(MobilePrefixes, prefix)) {
    result.NewPrefix = *mobilePrefix;
    result.InfoLine = texts::MobileUnchanged;
  }

  const std::string_view leadDigits = LeadDigitsFor(prefix, localNumber);
  result.NewLocalNumber.reserve(leadDigits.size() + localNumber.size());
  result.NewLocalNumber.append(leadDigits);
  result.NewLocalNumber.append(localNumber);
  return result;
}

}  // namespace renumbering

namespace renumbering {

namespace {

bool StartsToday(const TodaysPrefix& entry, std::string_view digits) {
  return digits.size() >= entry.PrefixLength && digits.starts_with(entry.Start);
}

}  // namespace

const TodaysPrefix* FindTodaysNumber(std::string_view nationalDigits) {
  for (const TodaysPrefix& entry : TodaysPlan) {
    if (StartsToday(entry, nationalDigits) && nationalDigits.size() == entry.NationalLength()) {
      return &entry;
    }
  }
  return nullptr;
}

const TodaysPrefix* FindTodaysPrefix(std::string_view prefix) {
  for (const TodaysPrefix& entry : TodaysPlan) {
    if (prefix.size() == entry.PrefixLength && StartsToday(entry, prefix)) return &entry;
  }
  return nullptr;
}

}  // namespace renumbering
