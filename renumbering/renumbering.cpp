#include "renumbering/renumbering.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

const RenumberingRow* ScanRenumberingTable(std::string_view prefix) {
  const auto it =
      std::find_if(RenumberingTable.begin(), RenumberingTable.end(),
                   [prefix](const RenumberingRow& row) { return row.OldPrefix == prefix; });
  return it == RenumberingTable.end() ? nullptr : &*it;
}

// The prefixes of the three tables by their length and their digits after
// the leading 0: the reader asks for several prefixes of every number, so
// one look-up instead of the scans. A text that no slot can stand for (not
// 0 and one to three digits) is scanned for, and so is every text where a
// prefix of the tables were such a text.
class PrefixIndex {
 public:
  static constexpr std::size_t kMinLength = 2;
  static constexpr std::size_t kMaxLength = 4;

  PrefixIndex() {
    const auto indexable = [](std::string_view prefix) { return SlotOf(prefix) < kSlots; };
    for (const RenumberingRow& row : RenumberingTable) {
      if (!indexable(row.OldPrefix)) return;  // off
    }
    for (const std::string_view prefix : NewPrefixes) {
      if (!indexable(prefix)) return;
    }
    for (const std::string_view prefix : MobilePrefixes) {
      if (!indexable(prefix)) return;
    }
    // In the scans' order: the first row of a prefix, and old before new
    // before mobile.
    for (auto it = MobilePrefixes.rbegin(); it != MobilePrefixes.rend(); ++it) {
      entries_[SlotOf(*it)] = {.Class = PrefixClass::Mobile};
    }
    for (auto it = NewPrefixes.rbegin(); it != NewPrefixes.rend(); ++it) {
      entries_[SlotOf(*it)] = {.Class = PrefixClass::New};
    }
    for (std::size_t i = RenumberingTable.size(); i-- > 0;) {
      entries_[SlotOf(RenumberingTable[i].OldPrefix)] = {.Class = PrefixClass::Old,
                                                         .Row = static_cast<std::uint8_t>(i)};
    }
    on_ = true;
  }

  // Where the index has it; nullptr where it scans.
  const PrefixClass* ClassOf(std::string_view prefix, std::size_t& row) const {
    if (!on_) return nullptr;
    const std::size_t slot = SlotOf(prefix);
    if (slot >= kSlots) return nullptr;
    row = entries_[slot].Row;
    return &entries_[slot].Class;
  }

 private:
  static constexpr std::size_t kSlotsPerLength = 1000;
  static constexpr std::size_t kSlots = (kMaxLength - kMinLength + 1) * kSlotsPerLength;

  // kSlots for a text no slot stands for.
  static std::size_t SlotOf(std::string_view prefix) {
    if (prefix.size() < kMinLength || prefix.size() > kMaxLength || prefix[0] != '0') return kSlots;
    std::size_t value = 0;
    for (const char c : prefix.substr(1)) {
      const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
      if (digit > 9) return kSlots;
      value = value * 10 + digit;
    }
    return (prefix.size() - kMinLength) * kSlotsPerLength + value;
  }

  struct Entry {
    PrefixClass Class = PrefixClass::Unknown;
    std::uint8_t Row = 0;
  };
  static_assert(RenumberingTable.size() <= 0x100);
  bool on_ = false;
  std::array<Entry, kSlots> entries_{};
};

const PrefixIndex& Prefixes() {
  // Built on first use: other files' tables made at start-up ask already.
  static const PrefixIndex index;
  return index;
}

}  // namespace

const RenumberingRow* FindRenumberingRow(std::string_view prefix) {
  std::size_t row = 0;
  const PrefixClass* kind = Prefixes().ClassOf(prefix, row);
  if (kind == nullptr) return ScanRenumberingTable(prefix);
  return *kind == PrefixClass::Old ? &RenumberingTable[row] : nullptr;
}

bool IsNewPrefix(std::string_view prefix) {
  std::size_t row = 0;
  const PrefixClass* kind = Prefixes().ClassOf(prefix, row);
  if (kind == nullptr) return FindIn(NewPrefixes, prefix) != nullptr;
  // A prefix both old and new is found in both tables.
  return *kind == PrefixClass::New ||
         (*kind == PrefixClass::Old && FindIn(NewPrefixes, prefix) != nullptr);
}

bool IsMobilePrefix(std::string_view prefix) {
  std::size_t row = 0;
  const PrefixClass* kind = Prefixes().ClassOf(prefix, row);
  if (kind == nullptr || *kind != PrefixClass::Mobile) {
    return (kind == nullptr || *kind != PrefixClass::Unknown) &&
           FindIn(MobilePrefixes, prefix) != nullptr;
  }
  return true;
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
  std::size_t row = 0;
  if (const PrefixClass* kind = Prefixes().ClassOf(prefix, row)) return *kind;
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

namespace {

const TodaysRange* ScanTodaysNumber(std::string_view nationalDigits) {
  for (const TodaysRange& range : TodaysPlan) {
    if (nationalDigits.size() == range.NationalLength && MatchesLead(range.Lead, nationalDigits)) {
      return &range;
    }
  }
  return nullptr;
}

// TodaysPlan by a number's length and its digits after the leading 0, the
// first kKeyDigits of them: a number is asked for once or twice per value
// read, so one look-up instead of the scan. Every lead begins with 0 and
// fixes at most 1 + kKeyDigits digits, and no range holds a number of
// another: the key and the length decide. Where the plan were otherwise,
// the index is off and the scan answers.
class TodaysIndex {
 public:
  static constexpr std::size_t kKeyDigits = 4;
  static constexpr std::size_t kKeys = 10000;

  TodaysIndex() {
    lengthClass_.fill(kNoClass);
    for (const TodaysRange& range : TodaysPlan) {
      if (range.NationalLength >= lengthClass_.size() || range.NationalLength <= kKeyDigits ||
          range.Lead.empty() || range.Lead[0] != '0' || LeadLength(range.Lead) > 1 + kKeyDigits) {
        return;  // off
      }
      std::uint8_t& lengthClass = lengthClass_[range.NationalLength];
      if (lengthClass == kNoClass) {
        if (classes_ == kMaxClasses) return;
        lengthClass = classes_++;
      }
    }
    for (std::size_t i = 0; i < TodaysPlan.size(); ++i) {
      const TodaysRange& range = TodaysPlan[i];
      // The digits each of the four places after the 0 admits, as bits:
      // every digit past the lead.
      std::array<unsigned, kKeyDigits> admits;
      admits.fill(0x3FFu);
      std::size_t at = 1;  // past the lead's 0
      for (std::size_t place = 0; place < kKeyDigits && at < range.Lead.size(); ++place) {
        unsigned digits = 0;
        std::size_t next = at;
        for (char digit = '0'; digit <= '9'; ++digit) {
          next = at;
          if (ItemHolds(range.Lead, next, digit)) digits |= 1u << (digit - '0');
        }
        admits[place] = digits;
        at = next;
      }
      // The keys it holds, and those alone: the index is built as a stream
      // starts.
      const std::uint8_t lengthClass = lengthClass_[range.NationalLength];
      std::array<std::size_t, kKeyDigits + 1> keys{};  // per place, the key so far
      std::array<unsigned, kKeyDigits> digit{};
      std::size_t place = 0;
      for (;;) {
        if (place == kKeyDigits) {
          std::uint8_t& slot = ranges_[keys[kKeyDigits] * kMaxClasses + lengthClass];
          if (slot != 0) return;  // two ranges hold a number: off
          slot = static_cast<std::uint8_t>(i + 1);
          --place;
          ++digit[place];
        } else if (digit[place] == 10) {
          if (place == 0) break;
          digit[place] = 0;
          --place;
          ++digit[place];
        } else if ((admits[place] >> digit[place] & 1u) != 0) {
          keys[place + 1] = keys[place] * 10 + digit[place];
          ++place;
        } else {
          ++digit[place];
        }
      }
    }
    on_ = true;
  }

  const TodaysRange* Find(std::string_view digits) const {
    if (!on_) return ScanTodaysNumber(digits);
    if (digits.size() >= lengthClass_.size()) return nullptr;
    const std::uint8_t lengthClass = lengthClass_[digits.size()];
    if (lengthClass == kNoClass) return nullptr;  // no range of the length
    std::size_t key = 0;
    for (std::size_t place = 1; place <= kKeyDigits; ++place) {
      const unsigned digit = static_cast<unsigned char>(digits[place]) - unsigned{'0'};
      if (digit > 9) return ScanTodaysNumber(digits);
      key = key * 10 + digit;
    }
    if (digits[0] != '0') return nullptr;
    const std::uint8_t slot = ranges_[key * kMaxClasses + lengthClass];
    return slot == 0 ? nullptr : &TodaysPlan[slot - 1];
  }

 private:
  static constexpr std::uint8_t kNoClass = 0xFF;
  static constexpr std::uint8_t kMaxClasses = 4;
  bool on_ = false;
  std::uint8_t classes_ = 0;
  std::array<std::uint8_t, 32> lengthClass_{};
  std::array<std::uint8_t, kKeys * kMaxClasses> ranges_{};
};

}  // namespace

const TodaysRange* FindTodaysNumber(std::string_view nationalDigits) {
  // Built on first use: other files' tables made at start-up ask already.
  static const TodaysIndex index;
  return index.Find(nationalDigits);
}

const TodaysRange* FindTodaysPrefix(std::string_view prefix) {
  for (const TodaysRange& range : TodaysPlan) {
    if (prefix.size() == range.PrefixLength && LeadAdmits(range.Lead, prefix)) return &range;
  }
  return nullptr;
}

}  // namespace renumbering
