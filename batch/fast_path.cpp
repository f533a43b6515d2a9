#include "batch/fast_path.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "renumbering/todays_plan.h"

namespace batch {

namespace {

using renumbering::Outcome;

// Prefixes of two to four digits with their leading zero, by the value of
// their digits: the table's index is kOffset[length] + value.
constexpr std::size_t kMinPrefix = 2;
constexpr std::size_t kMaxPrefix = 4;
constexpr std::array<std::size_t, kMaxPrefix + 1> kOffset = {0, 0, 0, 10, 110};
constexpr std::size_t kEntries = 1110;
constexpr std::size_t kMaxRulesPerPrefix = renumbering::LocalNumberRules.size();
// Local numbers of one to eight digits: ten digits at most with a prefix.
constexpr std::size_t kMaxLocal = renumbering::kMaxNationalDigits - kMinPrefix;

struct PrefixEntry {
  // The outcome by the local number's length, and the failure of an
  // unreadable one (a local number too short, a wrong length).
  std::array<renumbering::Outcome, kMaxLocal + 1> ByLength{};
  std::array<renumbering::ReadFailure, kMaxLocal + 1> FailureByLength{};
  std::string_view NewPrefix;
  // The new prefix for TryFastLine's block copies: national ("037 ") and
  // E.164 ("+42137"), padded.
  std::array<char, 8> National{};
  std::uint8_t NationalLength = 0;
  std::array<char, 8> E164{};
  std::uint8_t E164Length = 0;
  // The LocalNumberRules of this prefix, in the table's order.
  std::array<const renumbering::LocalNumberRule*, kMaxRulesPerPrefix> Rules{};
  std::size_t RuleCount = 0;
};

std::size_t DigitsValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

std::size_t IndexOf(std::string_view prefix) {
  return kOffset[prefix.size()] + DigitsValue(prefix);
}

// Outcomes with a number to write.
bool Writes(Outcome outcome) {
  return outcome == Outcome::Converted || outcome == Outcome::AlreadyNew ||
         outcome == Outcome::Mobile;
}

std::array<PrefixEntry, kEntries> MakeEntries() {
  std::array<PrefixEntry, kEntries> table{};
  for (PrefixEntry& entry : table) entry.ByLength.fill(Outcome::Unknown);
  const auto put = [&table](std::string_view prefix, std::string_view newPrefix) {
    if (prefix.size() < kMinPrefix || prefix.size() > kMaxPrefix || prefix[0] != '0') return;
    PrefixEntry& entry = table[IndexOf(prefix)];
    // ClassifyPrefix's order: old before new before mobile.
    if (!entry.NewPrefix.empty()) return;
    // The answer depends on the prefix and the local number's length alone
    // (its first digit is never 0 here): the full reader's, for each length.
    for (std::size_t length = 1; length <= kMaxLocal; ++length) {
      const std::string text = std::string(prefix) + " " + std::string(length, '1');
      const renumbering::WholeConversion conversion = renumbering::ConvertWholeNumber(text);
      entry.ByLength[length] = conversion.Outcome;
      entry.FailureByLength[length] = conversion.Failure;
    }
    entry.NewPrefix = newPrefix;
    std::copy(newPrefix.begin(), newPrefix.end(), entry.National.begin());
    entry.National[newPrefix.size()] = ' ';
    entry.NationalLength = static_cast<std::uint8_t>(newPrefix.size() + 1);
    const std::string_view country = "+421";
    std::copy(country.begin(), country.end(), entry.E164.begin());
    std::copy(newPrefix.begin() + 1, newPrefix.end(), entry.E164.begin() + country.size());
    entry.E164Length = static_cast<std::uint8_t>(country.size() + newPrefix.size() - 1);
    for (const renumbering::LocalNumberRule& rule : renumbering::LocalNumberRules) {
      if (rule.OldPrefix == prefix) entry.Rules[entry.RuleCount++] = &rule;
    }
  };
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    put(row.OldPrefix, row.NewPrefix);
  }
  for (const std::string_view prefix : renumbering::NewPrefixes) put(prefix, prefix);
  for (const std::string_view prefix : renumbering::MobilePrefixes) put(prefix, prefix);
  // Today's prefixes, a run ("091") standing for each of its ten.
  for (const renumbering::TodaysPrefix& today : renumbering::TodaysPlan) {
    if (today.Start.size() == today.PrefixLength) {
      put(today.Start, today.Start);
      continue;
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
      static std::array<std::string, kEntries> names;  // the prefixes the entries point at
      std::string prefix = std::string(today.Start) + digit;
      std::string& name = names[IndexOf(prefix)];
      name = prefix;
      put(name, name);
    }
  }
  return table;
}

const std::array<PrefixEntry, kEntries> kEntriesTable = MakeEntries();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A text of the form, split, with its entry and the lead digits of its rule.
struct FastNumber {
  const PrefixEntry* Entry = nullptr;
  renumbering::Outcome Verdict = Outcome::Unknown;
  renumbering::ReadFailure Failure = renumbering::ReadFailure::None;
  std::string_view Prefix;
  std::string_view Local;
  std::string_view LeadDigits;
};

// "0PP LLLLL": a national prefix ("00" starts an international form), one
// blank, a local number that does not begin with 0, ten digits at most.
bool ParseFast(std::string_view text, FastNumber& number) {
  const std::size_t size = text.size();
  if (size < 4 || size - 1 > renumbering::kMaxNationalDigits) return false;
  const char* p = text.data();
  if (p[0] != '0' || !IsDigit(p[1]) || p[1] == '0') return false;
  // The prefix's index (kOffset[length] + value) as its digits are read.
  std::size_t blank = 2;
  std::size_t value = static_cast<std::size_t>(p[1] - '0');
  while (blank < kMaxPrefix && IsDigit(p[blank])) {
    value = value * 10 + static_cast<std::size_t>(p[blank] - '0');
    ++blank;
  }
  if (blank + 1 >= size || p[blank] != ' ' || p[blank + 1] == '0') return false;
  std::uint64_t local = 0;
  for (std::size_t i = blank + 1; i < size; ++i) {
    if (!IsDigit(p[i])) return false;
    local = local * 10 + static_cast<std::uint64_t>(p[i] - '0');
  }
  number.Prefix = text.substr(0, blank);
  number.Local = text.substr(blank + 1);
  number.Entry = &kEntriesTable[kOffset[blank] + value];
  number.Verdict = number.Entry->ByLength[size - blank - 1];
  number.Failure = number.Entry->FailureByLength[size - blank - 1];
  number.LeadDigits = {};
  for (std::size_t i = 0; i < number.Entry->RuleCount; ++i) {
    const renumbering::LocalNumberRule& rule = *number.Entry->Rules[i];
    if (rule.Above < local && local < rule.Below) {
      number.LeadDigits = rule.LeadDigits;
      break;
    }
  }
  return true;
}

void Put(renumbering::NationalNumber& number, std::string_view text) {
  std::copy(text.begin(), text.end(), number.Digits.begin() + number.Length);
  number.Length = static_cast<std::uint8_t>(number.Length + text.size());
}

// memcpy, which an empty view (no lead digits) must not reach with its null data.
char* Copy(char* out, std::string_view text) {
  if (text.empty()) return out;
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

bool TryFastConversion(std::string_view text, renumbering::WholeConversion& conversion) {
  FastNumber fast;
  if (!ParseFast(text, fast)) return false;
  conversion = {};
  conversion.Outcome = fast.Verdict;
  conversion.Failure = fast.Failure;
  if (conversion.Outcome == Outcome::Unreadable) return true;
  Put(conversion.OldNumber, fast.Prefix);
  conversion.OldNumber.PrefixLength = static_cast<std::uint8_t>(fast.Prefix.size());
  Put(conversion.OldNumber, fast.Local);
  if (!Writes(conversion.Outcome)) return true;
  renumbering::NationalNumber& number = conversion.NewNumber;
  Put(number, fast.Entry->NewPrefix);
  number.PrefixLength = number.Length;
  Put(number, fast.LeadDigits);
  Put(number, fast.Local);
  return true;
}

FastRewrite TryFastRewrite(std::string_view text, bool e164, char* out) {
  FastNumber fast;
  if (!ParseFast(text, fast)) return {};
  const Outcome outcome = fast.Verdict;
  if (!Writes(outcome)) return {.Decided = true, .Outcome = outcome, .Length = 0};
  char* end = out;
  if (e164) {
    end = Copy(end, "+421");
    end = Copy(end, fast.Entry->NewPrefix.substr(1));
  } else {
    end = Copy(end, fast.Entry->NewPrefix);
    *end++ = ' ';
  }
  end = Copy(end, fast.LeadDigits);
  end = Copy(end, fast.Local);
  return {.Decided = true, .Outcome = outcome, .Length = static_cast<std::size_t>(end - out)};
}

FastLine TryFastLine(std::string_view bytes, bool e164, char* out) {
  // ParseFast's form in one pass, up to the line's end.
  const char* p = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 5 || p[0] != '0' || !IsDigit(p[1]) || p[1] == '0') return {};
  std::size_t value = static_cast<std::size_t>(p[1] - '0');
  std::size_t blank = 2;
  while (blank < kMaxPrefix && IsDigit(p[blank])) {
    value = value * 10 + static_cast<std::size_t>(p[blank] - '0');
    ++blank;
  }
  if (p[blank] != ' ' || blank + 1 >= size || !IsDigit(p[blank + 1]) || p[blank + 1] == '0') {
    return {};
  }
  const std::size_t limit = std::min(size, kMaxFastLine + 1);
  std::uint64_t local = 0;
  std::size_t textEnd = blank + 1;
  while (textEnd < limit && IsDigit(p[textEnd])) {
    local = local * 10 + static_cast<std::uint64_t>(p[textEnd] - '0');
    ++textEnd;
  }
  std::size_t newline = textEnd;
  if (newline < size && p[newline] == '\r') ++newline;
  if (textEnd > kMaxFastLine || newline >= size || p[newline] != '\n') return {};

  const PrefixEntry& entry = kEntriesTable[kOffset[blank] + value];
  const Outcome outcome = entry.ByLength[textEnd - blank - 1];
  if (!Writes(outcome)) return {};
  std::string_view leadDigits;
  for (std::size_t i = 0; i < entry.RuleCount; ++i) {
    if (entry.Rules[i]->Above < local && local < entry.Rules[i]->Below) {
      leadDigits = entry.Rules[i]->LeadDigits;
      break;
    }
  }
  // Blocks of fixed size, each cut short by where the next begins: one move
  // each instead of a call to memcpy.
  char* end = out;
  std::memcpy(end, e164 ? entry.E164.data() : entry.National.data(), 8);
  end += e164 ? entry.E164Length : entry.NationalLength;
  for (const char digit : leadDigits) *end++ = digit;
  // The local number and the ending: at most 9 + 2 bytes, within the slack.
  std::memcpy(end, p + blank + 1, kFastLineSlack);
  end += newline + 1 - (blank + 1);
  return {
      .Consumed = newline + 1, .Written = static_cast<std::size_t>(end - out), .Outcome = outcome};
}

}  // namespace batch
