// The common written form "PREFIX LOCAL" (ASCII digits, one blank between)
// decided without the full reader: a table of every prefix by its digits.
// The line path of batch/ reads the same table.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "renumbering/whole_number.h"

namespace renumbering {

// For the forms it knows, fills conversion with exactly what
// ConvertWholeNumber gives and returns true; for any other text returns
// false and leaves conversion alone.
bool TryFastConversion(std::string_view text, WholeConversion& conversion);

// TryFastConversion, and also for the notations the full reader reads as it
// reads "PREFIX LOCAL": "PREFIX/LOCAL", "PREFIX-LOCAL", "(PREFIX) LOCAL",
// and "+421 " or "00421 " before the first two without the prefix's 0; and
// for numbers whose warning (NotValidToday) hangs on their digits, which a
// conversion leaves to its reader. For the value reader, whose values are
// often written so.
bool TryFastValueConversion(std::string_view text, WholeConversion& conversion);

// Room TryFastRewrite needs at out: "+421", a new number and nothing more.
inline constexpr std::size_t kMaxFastOutput = 4 + kMaxNewNationalDigits;

struct FastRewrite {
  bool Decided = false;  // the text has the form; outcome and length hold
  renumbering::Outcome Outcome = renumbering::Outcome::Unknown;
  std::size_t Length = 0;      // bytes written: none but for Converted, AlreadyNew, Mobile
  bool NotValidToday = false;  // NotValidToday of the conversion
  NumberType TodaysType = NumberType::FixedLine;  // of an ambiguous one
};

// The same, writing the new number's national (or E.164) form straight to
// out: what FormatNational (FormatE164) gives for ConvertWholeNumber's
// NewNumber.
FastRewrite TryFastRewrite(std::string_view text, bool e164, char* out);

// The longest text of the form: "0PPP LLLLLL".
inline constexpr std::size_t kMaxFastForm = kMaxNationalDigits + 1;

// Prefixes of two to four digits with their leading zero, by the value of
// their digits: the table's index is kFastOffset[length] + value.
inline constexpr std::size_t kMinPrefix = 2;
inline constexpr std::size_t kMaxPrefix = 4;
inline constexpr std::array<std::size_t, kMaxPrefix + 1> kFastOffset = {0, 0, 0, 10, 110};
inline constexpr std::size_t kFastEntries = 1110;
inline constexpr std::size_t kMaxRulesPerPrefix = LocalNumberRules.size();
// Local numbers of one to eight digits: ten digits at most with a prefix.
inline constexpr std::size_t kFastMaxLocal = kMaxNationalDigits - kMinPrefix;

struct FastPrefixEntry {
  // By the local number's length: the outcome, the failure of an
  // unreadable one (a local number too short, a wrong length) and an
  // ambiguous one's kind of number today (WholeConversion::TodaysType), in
  // one block, which the line path copies whole into its record of a line it
  // passes on.
  struct alignas(4) Listing {
    Outcome Verdict = Outcome::Unknown;
    ReadFailure Failure{};
    NumberType TodaysType{};
  };
  std::array<Listing, kFastMaxLocal + 1> ByLength{};
  // Flags of a local number in no band, by its length, where the line path
  // reads them with the outcome.
  std::array<std::uint8_t, kFastMaxLocal + 1> NoBandFlags{};
  std::string_view NewPrefix;
  // The new prefix for TryFastLine's block copies: national ("037 ") and
  // E.164 ("+42137"), padded.
  std::array<char, 8> National{};
  std::uint8_t NationalLength = 0;
  std::array<char, 8> E164{};
  std::uint8_t E164Length = 0;
  // The LocalNumberRules of this prefix, in the table's order.
  std::array<const LocalNumberRule*, kMaxRulesPerPrefix> Rules{};
  std::size_t RuleCount = 0;
  // The same bands, Rules[i]'s in Bands[i], their lead digits padded for one
  // block copy: what the tables below are made of.
  struct LineBand {
    std::uint64_t Above = UINT64_MAX;
    std::uint64_t Below = 0;
    std::uint32_t Lead = 0;  // its bytes in memory order
    std::uint16_t LeadLength = 0;
  };
  std::array<LineBand, kMaxRulesPerPrefix> Bands{};
  // The line path's band by the local number's length: a prefix's bands are
  // of lengths of their own (where two share one, the line path declines
  // it), so one test tells a band from none. Out of it, NoBandFlags.
  struct LengthBand {
    // Its ends, both excluded, as LocalKey of local numbers of the length.
    std::uint64_t Above = UINT64_MAX;
    std::uint64_t Below = 0;
    std::uint32_t Lead = 0;  // its bytes in memory order
    std::uint8_t LeadLength = 0;
    std::uint8_t Rule = 0xFF;  // of Rules
    std::uint8_t Flags = 0;    // of a local number in the band
  };
  std::array<LengthBand, kFastMaxLocal + 1> BandByLength{};
  // The line path declines the prefix: lead digits longer than a block, or
  // a band of local numbers of two lengths.
  bool LinesDecline = false;
  // By the local number's length and its band (0: none, 1 + i: Rules[i]),
  // kFastDecline, kFastWarn, kFastReadingDeclines, kFastTodayByDigits,
  // kFastWritten and kFastListed.
  std::array<std::array<std::uint8_t, kMaxRulesPerPrefix + 1>, kFastMaxLocal + 1> Flags{};
};

// The band a local number's value falls in, chosen without a branch: a
// prefix's bands are of lengths of their own, so the one of the local
// number's length is tested. Where the value is in none, Rule is ~0u and
// Flags the entry's NoBandFlags.
struct FastBand {
  std::uint32_t Lead = 0;
  std::uint32_t LeadLength = 0;
  std::uint32_t Rule = ~0u;
  std::uint32_t Flags = 0;
};

// For a local number of length digits (at most kFastMaxLocal) that does
// not begin with 0, as its LocalKey.
inline FastBand SelectFastBand(const FastPrefixEntry& entry, std::size_t length,
                               std::uint64_t key) {
  const FastPrefixEntry::LengthBand& band = entry.BandByLength[length];
  const std::uint32_t in = 0u - static_cast<std::uint32_t>((band.Above < key) & (key < band.Below));
  return {.Lead = band.Lead & in,
          .LeadLength = band.LeadLength & in,
          .Rule = (band.Rule & in) | ~in,
          .Flags = (band.Flags & in) | (entry.NoBandFlags[length] & ~in)};
}

// The answer hangs on more than the prefix, the length and the band (a
// range of today's plan fixes digits of the local number, or splits the
// number at a prefix of another length): the full reader's.
inline constexpr std::uint8_t kFastDecline = 1;
// Converted to a number that is none of today's plan.
inline constexpr std::uint8_t kFastWarn = 2;
// With kFastDecline where the reading itself hangs on more, which is the
// only kind of decline: where only whether the new number is one of
// today's hangs on the digits, kFastTodayByDigits.
inline constexpr std::uint8_t kFastReadingDeclines = 4;
// Converted, and whether the number is one of today's plan hangs on the
// local number's digits (a range of short numbers, "02 16xxxx"): asked of
// the plan for the number itself (FastNotValidToday).
inline constexpr std::uint8_t kFastTodayByDigits = 8;
// The outcome has a new number to write (Converted, AlreadyNew, Mobile).
inline constexpr std::uint8_t kFastWritten = 16;
// The number is reported, or warned of (kFastWarn): not written anew, or
// written with a warning. Where kFastTodayByDigits, FastNotValidToday says.
inline constexpr std::uint8_t kFastListed = 32;
// Of the line path's flags (NoBandFlags, LengthBand::Flags) only: the outcome
// is Ambiguous; the line path declines the prefix (LinesDecline).
inline constexpr std::uint8_t kFastAmbiguous = 64;
inline constexpr std::uint8_t kFastLinesDecline = 128;

// The table's entries, by kFastOffset[the prefix's length] + its digits' value.
extern const std::array<FastPrefixEntry, kFastEntries> kFastPrefixEntries;

// The same answers for a reader that takes a whole "PREFIX LOCAL" in two
// words: one prefix's, by the local number's length. Lengthened local numbers
// of a prefix differ in length band by band, so a length has one band at most
// and a band is one test. Its flags, in the band and out of it:
// kFastWordDecline where TryFastRewrite is to answer (its own declines, a
// warning that hangs on the digits, lead digits longer than a word), and
// kFastWordWarn for NotValidToday.
inline constexpr std::uint8_t kFastWordDecline = 1;
inline constexpr std::uint8_t kFastWordWarn = 2;

// A local number of one length as a key that orders as its value: its
// digits, the first the most significant byte, from the last length bytes
// of the 8 of word (the first in the lowest byte).
inline std::uint64_t LocalKey(std::uint64_t word, std::size_t length) {
  word = __builtin_bswap64(word);
  return length >= 8 ? word : word & ((std::uint64_t{1} << (8 * length)) - 1);
}

// One prefix's answers for local numbers of one length: what a value of the
// form reads, in one cache line.
struct alignas(32) FastWord {
  // The new prefix and a blank: "037 ". Its E.164 block is "+421" and these
  // bytes after the 0. The first 8 bytes of the struct are copied as one
  // block, the bytes past these written over.
  std::array<char, kMaxPrefix + 1> National{};
  std::uint8_t NationalLength = 0;
  std::uint8_t LeadLength = 0;  // of the band's lead digits
  Outcome Verdict = Outcome::Unknown;
  // The band's ends, both excluded, as LocalKey; where there is none, no
  // key is in it.
  std::uint64_t Above = UINT64_MAX;
  std::uint64_t Below = 0;
  std::uint32_t Lead = 0;  // the band's lead digits, in memory order, padded with zeros
  std::uint8_t InBand = kFastWordDecline;
  std::uint8_t OutOfBand = kFastWordDecline;
  NumberType TodaysType = NumberType::FixedLine;  // of an ambiguous one
};
static_assert(sizeof(FastWord) == 32 && offsetof(FastWord, Above) == 8);

// By kFastOffset[the prefix's length] + its digits' value, as
// kFastPrefixEntries, and the local number's length.
extern const std::array<std::array<FastWord, kFastMaxLocal + 1>, kFastEntries> kFastWords;

// TryFastRewrite's answer for the prefix of index in the tables and a local
// number of localLength (1 to 8) digits that does not begin with 0, its
// digits the last localLength bytes of the 8 of localWord (the first in the
// lowest byte). Decided false where TryFastRewrite is to answer. No branch
// on the band or the outcome: writes 8 bytes of the prefix, 4 of lead digits
// and 8 of the local word to out (24 bytes of room).
inline FastRewrite AnswerFastWord(std::size_t index, std::size_t localLength,
                                  std::uint64_t localWord, bool e164, char* out) {
  const FastWord& word = kFastWords[index][localLength];
  const std::uint64_t key = LocalKey(localWord, localLength);
  // All ones in the band: a select, not a branch.
  const std::uint32_t in = 0u - static_cast<std::uint32_t>((word.Above < key) & (key < word.Below));
  const std::uint32_t flags = (word.InBand & in) | (word.OutOfBand & ~in);
  if ((flags & kFastWordDecline) != 0) return {};
  std::uint64_t prefix;
  std::memcpy(&prefix, &word, 8);
  std::size_t length = word.NationalLength;
  if (e164) {
    // "037 " to "+42137": the bytes after the 0, the blank written over.
    std::uint64_t country;
    std::memcpy(&country, "+421\0\0\0", 8);
    if constexpr (std::endian::native == std::endian::big) {
      prefix = (prefix << 8) >> 32 | country;
    } else {
      prefix = (prefix >> 8) << 32 | country;
    }
    length += 2;
  }
  char* to = out;
  std::memcpy(to, &prefix, 8);
  to += length;
  const std::uint32_t lead = word.Lead & in;
  std::memcpy(to, &lead, 4);  // in memory order, as the table keeps it
  to += word.LeadLength & in;
  const unsigned drop = 8 * (8 - static_cast<unsigned>(localLength));
  std::uint64_t digits = localWord >> drop;  // the first in the lowest byte
  if constexpr (std::endian::native == std::endian::big) digits = __builtin_bswap64(digits);
  std::memcpy(to, &digits, 8);
  to += localLength;
  const bool written = HasNewNumber(word.Verdict);
  return {.Decided = true,
          .Outcome = word.Verdict,
          .Length = written ? static_cast<std::size_t>(to - out) : 0,
          .NotValidToday = written && (flags & kFastWordWarn) != 0,
          .TodaysType = word.TodaysType};
}

// What ReadFastForm read: "0PP LLLLL", a national prefix ("00" starts an
// international form), one blank, a local number that does not begin with
// 0, ten digits at most.
struct FastForm {
  std::size_t Used = 0;  // bytes of the form; 0: the bytes do not start with it
  const FastPrefixEntry* Entry = nullptr;
  // The full reader's answer for the prefix and the local number's length.
  Outcome Verdict = Outcome::Unknown;
  ReadFailure Failure = ReadFailure::None;
  std::string_view Prefix;
  std::string_view Local;
  std::string_view LeadDigits;  // of the rule whose band the local number falls in
  // kFastDecline, kFastReadingDeclines, kFastWarn (decided), kFastTodayByDigits
  std::uint8_t Flags = 0;
};

// For a converted number of the form: whether its new number, the entry's
// new prefix, lead digits (leadLength of lead) and local, is none of today's
// plan.
bool FastNotValidToday(const FastPrefixEntry& entry, const char* lead, std::size_t leadLength,
                       std::string_view local);

// The conversion of a text of the form.
WholeConversion FastFormConversion(const FastForm& form);

}  // namespace renumbering
