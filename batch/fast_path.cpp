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

// What ReadFastForm read: "0PP LLLLL", a national prefix ("00" starts an
// international form), one blank, a local number that does not begin with
// 0, ten digits at most.
struct FastForm {
  std::size_t Used = 0;  // bytes of the form; 0: the bytes do not start with it
  const PrefixEntry* Entry = nullptr;
  // The full reader's answer for the prefix and the local number's length.
  renumbering::Outcome Verdict = Outcome::Unknown;
  renumbering::ReadFailure Failure = renumbering::ReadFailure::None;
  std::string_view Prefix;
  std::string_view Local;
  std::string_view LeadDigits;  // of the rule whose band the local number falls in
};

// The form at the start of bytes, up to the first byte after its digits.
inline FastForm ReadFastForm(std::string_view bytes) {
  FastForm form;
  const char* p = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 4 || p[0] != '0' || !IsDigit(p[1]) || p[1] == '0') return form;
  // The prefix's index (kOffset[length] + value) as its digits are read.
  std::size_t blank = 2;
  std::size_t value = static_cast<std::size_t>(p[1] - '0');
  while (blank < kMaxPrefix && IsDigit(p[blank])) {
    value = value * 10 + static_cast<std::size_t>(p[blank] - '0');
    ++blank;
  }
  if (blank + 1 >= size || p[blank] != ' ' || !IsDigit(p[blank + 1]) || p[blank + 1] == '0') {
    return form;
  }
  // One digit past the longest form tells a longer number apart.
  const std::size_t limit = std::min(size, kMaxFastLine + 1);
  std::uint64_t local = 0;
  std::size_t end = blank + 1;
  while (end < limit && IsDigit(p[end])) {
    local = local * 10 + static_cast<std::uint64_t>(p[end] - '0');
    ++end;
  }
  if (end > kMaxFastLine) return form;
  form.Used = end;
  form.Entry = &kEntriesTable[kOffset[blank] + value];
  form.Prefix = bytes.substr(0, blank);
  form.Local = bytes.substr(blank + 1, end - blank - 1);
  form.Verdict = form.Entry->ByLength[form.Local.size()];
  form.Failure = form.Entry->FailureByLength[form.Local.size()];
  for (std::size_t i = 0; i < form.Entry->RuleCount; ++i) {
    if (renumbering::InBand(*form.Entry->Rules[i], local)) {
      form.LeadDigits = form.Entry->Rules[i]->LeadDigits;
      break;
    }
  }
  return form;
}

// The form, and nothing else in text.
inline FastForm ReadWholeFastForm(std::string_view text) {
  FastForm form = ReadFastForm(text);
  if (form.Used != text.size()) form.Used = 0;
  return form;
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

renumbering::WholeConversion ConversionOf(const FastForm& form) {
  renumbering::WholeConversion conversion;
  conversion.Outcome = form.Verdict;
  conversion.Failure = form.Failure;
  if (conversion.Outcome == Outcome::Unreadable) return conversion;
  Put(conversion.OldNumber, form.Prefix);
  conversion.OldNumber.PrefixLength = static_cast<std::uint8_t>(form.Prefix.size());
  Put(conversion.OldNumber, form.Local);
  if (!Writes(conversion.Outcome)) return conversion;
  renumbering::NationalNumber& number = conversion.NewNumber;
  Put(number, form.Entry->NewPrefix);
  number.PrefixLength = number.Length;
  Put(number, form.LeadDigits);
  Put(number, form.Local);
  return conversion;
}

// The new number of a known prefix, written to out: national or E.164.
char* WriteNumber(const FastForm& form, bool e164, char* out) {
  char* end = out;
  if (e164) {
    end = Copy(end, "+421");
    end = Copy(end, form.Entry->NewPrefix.substr(1));
  } else {
    end = Copy(end, form.Entry->NewPrefix);
    *end++ = ' ';
  }
  end = Copy(end, form.LeadDigits);
  return Copy(end, form.Local);
}

}  // namespace

bool TryFastConversion(std::string_view text, renumbering::WholeConversion& conversion) {
  const FastForm form = ReadWholeFastForm(text);
  if (form.Used == 0) return false;
  conversion = ConversionOf(form);
  return true;
}

FastRewrite TryFastRewrite(std::string_view text, bool e164, char* out) {
  const FastForm form = ReadWholeFastForm(text);
  if (form.Used == 0) return {};
  const Outcome outcome = form.Verdict;
  if (!Writes(outcome)) return {.Decided = true, .Outcome = outcome, .Length = 0};
  return {.Decided = true,
          .Outcome = outcome,
          .Length = static_cast<std::size_t>(WriteNumber(form, e164, out) - out)};
}

FastLine TryFastLine(std::string_view bytes, bool e164, char* out,
                     renumbering::WholeConversion* unknown) {
  const FastForm form = ReadFastForm(bytes);
  if (form.Used == 0) return {};
  // The line's ending: "\n" or "\r\n"; at the end of bytes, which is the end
  // of input, none or a lone "\r".
  std::size_t ending = form.Used;
  if (ending < bytes.size() && bytes[ending] == '\r') ++ending;
  if (ending < bytes.size()) {
    if (bytes[ending] != '\n') return {};
    ++ending;
  }
  const PrefixEntry& entry = *form.Entry;
  const Outcome outcome = form.Verdict;
  if (!Writes(outcome)) {
    // Ambiguous and unreadable lines are the full reader's to report.
    if (outcome != Outcome::Unknown || unknown == nullptr) return {};
    *unknown = ConversionOf(form);
    return {.Consumed = ending, .Written = 0, .Outcome = Outcome::Unknown};
  }
  const std::size_t lineEnd = bytes[ending - 1] == '\n' ? ending : 0;
  char* end = out;
  if (lineEnd == 0) {
    // The last line of input: no room promised past its end.
    end = WriteNumber(form, e164, end);
    end = Copy(end, bytes.substr(form.Used, ending - form.Used));
    return {.Consumed = ending,
            .Written = static_cast<std::size_t>(end - out),
            .Outcome = outcome};
  }
  // Blocks of fixed size, each cut short by where the next begins: one move
  // each instead of a call to memcpy.
  std::memcpy(end, e164 ? entry.E164.data() : entry.National.data(), 8);
  end += e164 ? entry.E164Length : entry.NationalLength;
  for (const char digit : form.LeadDigits) *end++ = digit;
  // The local number and the ending: at most 9 + 2 bytes, within the slack.
  std::memcpy(end, form.Local.data(), kFastLineSlack);
  end += ending - form.Prefix.size() - 1;
  return {
      .Consumed = ending, .Written = static_cast<std::size_t>(end - out), .Outcome = outcome};
}

}  // namespace batch
