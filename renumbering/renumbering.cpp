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

// One item of a lead at lead[at]: whether digit is in it; at moves past it.
bool ItemHolds(std::string_view lead, std::size_t& at, char digit) {
  if (lead[at] != '[') return lead[at++] == digit;
  bool holds = false;
  for (++at; lead[at] != ']'; ++at) {
    if (at + 2 < lead.size() && lead[at + 1] == '-' && lead[at + 2] != ']') {
      holds = holds || (lead[at] <= digit && digit <= lead[at + 2]);
      at += 2;
    } else {
      holds = holds || lead[at] == digit;
    }
  }
  ++at;
  return holds;
}

}  // namespace

bool LeadAdmits(std::string_view lead, std::string_view start) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < start.size() && at < lead.size(); ++i) {
    if (!ItemHolds(lead, at, start[i])) return false;
  }
  return true;
}

std::size_t LeadLength(std::string_view lead) {
  std::size_t items = 0;
  for (std::size_t at = 0; at < lead.size(); ++items) {
    at = lead[at] == '[' ? lead.find(']', at) + 1 : at + 1;
  }
  return items;
}

const TodaysRange* FindTodaysNumber(std::string_view nationalDigits) {
  for (const TodaysRange& range : TodaysPlan) {
    if (nationalDigits.size() == range.NationalLength && MatchesLead(range.Lead, nationalDigits)) {
      return &range;
    }
  }
  return nullptr;
}

const TodaysRange* FindTodaysPrefix(std::string_view prefix) {
  for (const TodaysRange& range : TodaysPlan) {
    if (prefix.size() == range.PrefixLength && LeadAdmits(range.Lead, prefix)) return &range;
  }
  return nullptr;
}

}  // namespace renumbering
