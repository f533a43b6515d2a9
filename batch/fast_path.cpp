#include "batch/fast_path.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "renumbering/todays_plan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // The same bands for the line path, tested all without a branch: unused
  // ones hold no value; lead digits padded for one block copy.
  struct LineBand {
    std::uint64_t Above = UINT64_MAX;
    std::uint64_t Below = 0;
    std::uint32_t Lead = 0;  // its bytes in memory order
    std::uint32_t LeadLength = 0;
  };
  std::array<LineBand, kMaxRulesPerPrefix> Bands{};
  // The line path declines the prefix: lead digits longer than a block.
  bool LinesDecline = false;
  // By the local number's length and its band (0: none, 1 + i: Rules[i]),
  // kDecline and kWarn.
  std::array<std::array<std::uint8_t, kMaxRulesPerPrefix + 1>, kMaxLocal + 1> Flags{};
};

// The answer hangs on more than the prefix, the length and the band (a
// range of today's plan fixes digits of the local number): the full
// reader's.
constexpr std::uint8_t kDecline = 1;
// Converted to a number that is none of today's plan.
constexpr std::uint8_t kWarn = 2;

// kDecline where the full reader's answer for "PREFIX LOCAL" of length
// digits in all hangs on the local number's digits, or splits the number at
// another prefix: a range of today's plan that fixes digits past the prefix,
// or whose prefix is of another length (unless the writer separated an old
// prefix, which is then the old plan's alone).
std::uint8_t ReadingFlags(std::string_view prefix, std::size_t length) {
  const bool old = renumbering::FindRenumberingRow(prefix) != nullptr;
  for (const renumbering::TodaysRange& range : renumbering::TodaysPlan) {
    if (range.NationalLength != length || !renumbering::LeadAdmits(range.Lead, prefix)) continue;
    if (range.PrefixLength != prefix.size()) {
      if (old) continue;
      return kDecline;
    }
    if (renumbering::LeadLength(range.Lead) > prefix.size()) return kDecline;
  }
  return 0;
}

// For a converted number of length digits that begins with fixed (the new
// prefix and any lead digits): kWarn where it is in no range of today's
// plan, kDecline where that hangs on the local number's digits, else 0.
std::uint8_t ConvertedFlags(std::string_view fixed, std::size_t length) {
  bool some = false;
  for (const renumbering::TodaysRange& range : renumbering::TodaysPlan) {
    if (range.NationalLength != length || !renumbering::LeadAdmits(range.Lead, fixed)) continue;
    if (renumbering::LeadLength(range.Lead) > fixed.size()) return kDecline;
    some = true;
  }
  return some ? 0 : kWarn;
}

std::size_t DigitsValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

std::size_t IndexOf(std::string_view prefix) {
  return kOffset[prefix.size()] + DigitsValue(prefix);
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
      if (rule.OldPrefix != prefix) continue;
      PrefixEntry::LineBand& band = entry.Bands[entry.RuleCount];
      entry.Rules[entry.RuleCount++] = &rule;
      band.Above = rule.Above;
      band.Below = rule.Below;
      if (rule.LeadDigits.size() > sizeof band.Lead) {
        entry.LinesDecline = true;
        continue;
      }
      std::array<char, 4> lead{};
      std::copy(rule.LeadDigits.begin(), rule.LeadDigits.end(), lead.begin());
      std::memcpy(&band.Lead, lead.data(), lead.size());
      band.LeadLength = static_cast<std::uint32_t>(rule.LeadDigits.size());
    }
    // Converted numbers checked against today's plan, in each band and out.
    for (std::size_t length = 1; length <= kMaxLocal; ++length) {
      if (entry.ByLength[length] != Outcome::Converted) continue;
      for (std::size_t band = 0; band <= entry.RuleCount; ++band) {
        const std::string fixed = std::string(newPrefix) +
                                  std::string(band == 0 ? "" : entry.Rules[band - 1]->LeadDigits);
        entry.Flags[length][band] |= ConvertedFlags(fixed, fixed.size() + length);
      }
    }
  };
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    put(row.OldPrefix, row.NewPrefix);
  }
  for (const std::string_view prefix : renumbering::NewPrefixes) put(prefix, prefix);
  for (const std::string_view prefix : renumbering::MobilePrefixes) put(prefix, prefix);
  // Every prefix: where today's plan decides beyond it; and today's
  // prefixes, every one of the digits some range's lead admits.
  static std::array<std::string, kEntries> names;  // the prefixes the entries point at
  std::size_t count = 1;                           // prefixes of the length
  for (std::size_t length = kMinPrefix; length <= kMaxPrefix; ++length) {
    count *= 10;
    for (std::size_t value = 0; value < count; ++value) {
      std::string prefix(length, '0');
      for (std::size_t at = length, rest = value; rest != 0; rest /= 10) {
        prefix[--at] = static_cast<char>('0' + rest % 10);
      }
      PrefixEntry& entry = table[IndexOf(prefix)];
      for (std::size_t local = 1; local <= kMaxLocal; ++local) {
        const std::uint8_t flags = ReadingFlags(prefix, length + local);
        for (std::uint8_t& band : entry.Flags[local]) band |= flags;
      }
      if (renumbering::FindTodaysPrefix(prefix) == nullptr) continue;
      std::string& name = names[IndexOf(prefix)];
      name = std::move(prefix);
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
  std::uint8_t Flags = 0;       // kDecline, kWarn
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
  std::size_t band = 0;
  for (std::size_t i = 0; i < form.Entry->RuleCount; ++i) {
    if (renumbering::InBand(*form.Entry->Rules[i], local)) {
      form.LeadDigits = form.Entry->Rules[i]->LeadDigits;
      band = i + 1;
      break;
    }
  }
  form.Flags = form.Entry->Flags[form.Local.size()][band];
  if ((form.Flags & kDecline) != 0) form.Used = 0;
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
  if (!renumbering::HasNewNumber(conversion.Outcome)) return conversion;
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
  if (!renumbering::HasNewNumber(outcome))
    return {.Decided = true, .Outcome = outcome, .Length = 0};
  return {.Decided = true,
          .Outcome = outcome,
          .Length = static_cast<std::size_t>(WriteNumber(form, e164, out) - out),
          .NotValidToday = (form.Flags & kWarn) != 0};
}

namespace {

// Bits 0..15: which of the 16 bytes at p are ASCII digits.
inline unsigned DigitMask(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  // value <= 9, unsigned: the minimum with 9 leaves it as it is.
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, _mm_set1_epi8(9)), value);
  return static_cast<unsigned>(_mm_movemask_epi8(digit));
#else
  unsigned mask = 0;
  for (unsigned i = 0; i < 16; ++i) mask |= (IsDigit(p[i]) ? 1u : 0u) << i;
  return mask;
#endif
}

inline unsigned LowestBit(unsigned mask) {
  return static_cast<unsigned>(__builtin_ctz(mask));
}

// The value of count (1 to 8) digits at p: eight at a time, the missing ones
// leading zeros.
inline std::uint64_t EightDigitsValue(const char* p, unsigned count) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  word ^= 0x3030303030303030ull;  // digits to 0..9, the first in the lowest byte
  word <<= 8 * (8 - count);
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFull;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFull;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFFull;
}

// One line of the form, read from its first 16 bytes (the line is shorter).
struct DecodedLine {
  const PrefixEntry* Entry = nullptr;  // null: not a line of the form
  unsigned Blank = 0;                  // where the prefix ends
  unsigned End = 0;                    // where the local number ends
  unsigned Consumed = 0;               // the line with its ending
  int Rule = -1;                       // the band the local number is in
  std::array<char, 4> Lead{};          // its lead digits, padded
  unsigned LeadLength = 0;
  // The full reader's answer for the prefix and the local number's length.
  renumbering::Outcome Verdict = renumbering::Outcome::Unknown;
  std::uint8_t Flags = 0;  // kDecline, kWarn
};

// available: bytes of the input from p (at least 1); 16 are readable. Few
// branches, none on what varies from line to line (the prefix's length, a
// band or none): a mispredicted one costs as much as the rest of the line.
inline DecodedLine DecodeLine(const char* p, std::size_t available) {
  DecodedLine line;
  const unsigned valid = available >= 16 ? 0xFFFFu : (1u << available) - 1;
  const unsigned digits = DigitMask(p) & valid;
  // "0" and a digit other than "0" ("00" starts an international form).
  if ((digits & 3u) != 3u || p[0] != '0' || p[1] == '0') return line;
  const unsigned nonDigits = ~digits | 0x10000u;
  const unsigned blank = LowestBit(nonDigits);
  if (blank > kMaxPrefix || blank >= available || p[blank] != ' ') return line;
  const unsigned end = LowestBit(nonDigits & ~((2u << blank) - 1));
  // One digit past the longest form tells a longer number apart.
  if (end == blank + 1 || end > kMaxFastLine || p[blank + 1] == '0') return line;
  // The ending: "\n" or "\r\n"; where the bytes end, which is the end of
  // input, none or a lone "\r".
  unsigned consumed = end;
  if (end < available) {
    if (p[end] == '\r') ++consumed;
    if (consumed < available) {
      if (p[consumed] != '\n') return line;
      ++consumed;
    }
  }
  // The prefix's index, kOffset[length] + value.
  const unsigned a = static_cast<unsigned>(p[1] - '0');
  const unsigned b = static_cast<unsigned>(p[2] - '0');
  const unsigned c = static_cast<unsigned>(p[3] - '0');
  const std::array<unsigned, 3> index = {a, 10 + a * 10 + b, 110 + a * 100 + b * 10 + c};
  const PrefixEntry& entry = kEntriesTable[index[blank - 2]];
  // The local number's value (at most 8 digits after a prefix of 2), tested
  // against every band; the first that holds it wins.
  static_assert(kMaxFastLine - kMinPrefix - 1 <= 8);
  const std::uint64_t value = EightDigitsValue(p + blank + 1, end - blank - 1);
  std::uint32_t lead = 0;
  std::uint32_t leadLength = 0;
  std::uint32_t rule = ~0u;
  for (std::size_t i = kMaxRulesPerPrefix; i-- > 0;) {
    const PrefixEntry::LineBand& band = entry.Bands[i];
    // All ones where the value is in the band: a select, not a branch.
    const std::uint32_t in =
        0u - static_cast<std::uint32_t>((band.Above < value) & (value < band.Below));
    lead = (lead & ~in) | (band.Lead & in);
    leadLength = (leadLength & ~in) | (band.LeadLength & in);
    rule = (rule & ~in) | (static_cast<std::uint32_t>(i) & in);
  }
  std::memcpy(line.Lead.data(), &lead, 4);
  line.LeadLength = leadLength;
  line.Rule = static_cast<int>(rule);
  line.Entry = &entry;
  line.Blank = blank;
  line.End = end;
  line.Consumed = consumed;
  line.Verdict = entry.ByLength[end - blank - 1];
  line.Flags = entry.Flags[end - blank - 1][rule + 1];
  return line;
}

// Writes a decoded line of a known prefix: its new number and its ending, in
// blocks; returns the bytes that count. Up to 16 bytes past the line's end are
// read, up to kFastLineSlack past what counts are written.
template <bool kE164>
inline unsigned WriteLine(const DecodedLine& line, const char* p, char* out) {
  const PrefixEntry& entry = *line.Entry;
  char* end = out;
  std::memcpy(end, kE164 ? entry.E164.data() : entry.National.data(), 8);
  end += kE164 ? entry.E164Length : entry.NationalLength;
  std::memcpy(end, line.Lead.data(), 4);
  end += line.LeadLength;
  // The local number and the ending: at most 9 + 2 bytes.
  std::memcpy(end, p + line.Blank + 1, kFastLineSlack);
  end += line.Consumed - line.Blank - 1;
  return static_cast<unsigned>(end - out);
}

FastForm FormOf(const DecodedLine& line, const char* p) {
  FastForm form;
  form.Used = line.End;
  form.Entry = line.Entry;
  form.Prefix = {p, line.Blank};
  form.Local = {p + line.Blank + 1, line.End - line.Blank - 1};
  form.Verdict = line.Verdict;
  form.Failure = line.Entry->FailureByLength[form.Local.size()];
  if (line.Rule >= 0) form.LeadDigits = line.Entry->Rules[line.Rule]->LeadDigits;
  return form;
}

template <bool kE164>
FastRun Run(std::string_view bytes, char* out, std::size_t room, FastUnknown* unknown,
            std::size_t unknownRoom, bool ambiguousAsOld) {
  FastRun run;
  const char* const begin = bytes.data();
  const char* p = begin;
  const char* const end = p + bytes.size();
  char* written = out;
  // Room for one more line's blocks.
  char* const last = room < kFastLineRoom ? out : out + (room - kFastLineRoom);
  std::uint32_t lines = 0;
  std::size_t unknowns = 0;
  while (p < end && written < last) {
    const DecodedLine line = DecodeLine(p, static_cast<std::size_t>(end - p));
    if (line.Entry == nullptr || line.Entry->LinesDecline || (line.Flags & kDecline) != 0) break;
    if (!renumbering::HasNewNumber(line.Verdict)) {
      // Taken as old, an ambiguous number is the full reader's.
      if (unknowns == unknownRoom || (ambiguousAsOld && line.Verdict == Outcome::Ambiguous)) {
        break;
      }
      unknown[unknowns++] = {.Line = lines,
                             .Offset = static_cast<std::uint32_t>(p - begin),
                             .Length = line.End,
                             .Outcome = line.Verdict,
                             .Failure = line.Entry->FailureByLength[line.End - line.Blank - 1]};
      // Unchanged, in one block: the line is shorter.
      std::memcpy(written, p, kFastLineSlack);
      written += line.Consumed;
    } else {
      if ((line.Flags & kWarn) != 0) {
        if (unknowns == unknownRoom) break;
        unknown[unknowns++] = {.Line = lines,
                               .Offset = static_cast<std::uint32_t>(p - begin),
                               .Length = line.End,
                               .Outcome = line.Verdict,
                               .Failure = renumbering::ReadFailure::None};
      }
      written += WriteLine<kE164>(line, p, written);
    }
    ++run.ByOutcome[static_cast<std::size_t>(line.Verdict)];
    ++lines;
    p += line.Consumed;
  }
  run.Consumed = static_cast<std::size_t>(p - begin);
  run.Written = static_cast<std::size_t>(written - out);
  run.Lines = lines;
  run.Listed = unknowns;
  return run;
}

}  // namespace

FastLine TryFastLine(std::string_view bytes, bool e164, char* out,
                     renumbering::WholeConversion* unknown, bool ambiguousAsOld) {
  if (bytes.empty()) return {};
  const DecodedLine line = DecodeLine(bytes.data(), bytes.size());
  if (line.Entry == nullptr || line.Entry->LinesDecline || (line.Flags & kDecline) != 0) return {};
  if (!renumbering::HasNewNumber(line.Verdict)) {
    if (unknown == nullptr || (ambiguousAsOld && line.Verdict == Outcome::Ambiguous)) return {};
    *unknown = ConversionOf(FormOf(line, bytes.data()));
    return {.Consumed = line.Consumed, .Written = 0, .Outcome = line.Verdict};
  }
  return {.Consumed = line.Consumed,
          .Written = e164 ? WriteLine<true>(line, bytes.data(), out)
                          : WriteLine<false>(line, bytes.data(), out),
          .Outcome = line.Verdict,
          .NotValidToday = (line.Flags & kWarn) != 0};
}

FastRun TryFastLines(std::string_view bytes, bool e164, char* out, std::size_t room,
                     FastUnknown* unknown, std::size_t unknownRoom, bool ambiguousAsOld) {
  return e164 ? Run<true>(bytes, out, room, unknown, unknownRoom, ambiguousAsOld)
              : Run<false>(bytes, out, room, unknown, unknownRoom, ambiguousAsOld);
}

}  // namespace batch
