// Whole telephone numbers as people write them ("0814 20001", "+421 814 20001",
// "(0814) 20 001"), their conversion to the new plan and the new number's
// written forms. Pure functions over the tables of renumbering.h; no I/O, no
// allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumbering/message_mark.h"
#include "renumbering/renumbering.h"
#include "renumbering/todays_plan.h"

namespace renumbering {

// The longest number of the plan in its national form, leading zero included:
// 0 and nine significant digits (E.164's length for Slovakia).
inline constexpr std::size_t kMaxNationalDigits = 10;
// The longest new number: lead digits may lengthen the local number.
inline constexpr std::size_t kMaxNewNationalDigits = kMaxNationalDigits + 2;

// Why a text does not read as a number of the plan.
enum class ReadFailure : std::uint8_t {
  None,
  Empty,               // nothing but blanks
  Letters,             // a letter or any other character that no notation has
  TwoPlusSigns,        // "+" more than once, or not at the start
  NoLocalNumber,       // a prefix and nothing after it
  ForeignCountryCode,  // "+420 ...", "00420 ..."
  TooManyDigits,       // more than kMaxNationalDigits in the national form
  Malformed,           // separators or brackets where no notation puts them, a local
                       // number that begins with 0, "+421 0814 ..."
  RangeOrExtension,    // a last group of one digit: "0814 20001-3", "0814 20001/2"
  LocalTooShort,       // fewer than kMinOldLocalDigits after a prefix of the plan: "0814 1"
  WrongLength,         // a prefix of today's plan only, with a local number of another length
  // Not a failure to read: the reason of an Unknown number that reads as an
  // old one with a 0 put in front ("81420001").
  MissingLeadingZero,
};

// What became of one whole number.
enum class Outcome : std::uint8_t {
  Converted,   // an old prefix of the table
  AlreadyNew,  // one of NewPrefixes
  Mobile,      // one of MobilePrefixes
  Unknown,     // digits of a number, but no prefix of the plan
  Unreadable,  // no number at all: see ReadFailure
  Ambiguous,   // an old number and a number of today's plan alike: left as written
  Foreign,     // a number of another country: left as written
};
inline constexpr std::size_t kOutcomeCount = 7;

// How the writer put the country: not at all, "+421" or "00421".
enum class WrittenForm : std::uint8_t { National, Plus, DoubleZero };

// Choices of the caller for the numbers that do not decide themselves.
struct ReadOptions {
  // An ambiguous number converts as the old one (for files known to predate
  // the change).
  bool AmbiguousAsOld = false;
  // A number that reads as an old one with a 0 in front gets it back.
  bool RestoreZero = false;
  // An ambiguous number is read as today's, left as written: a mobile, or
  // already new where today's plan has it as another kind (shared cost,
  // UAN, a fixed line).
  bool AmbiguousAsMobile = false;
  // A label says mobile (a column or TEL marked so): an ambiguous number is
  // read as today's where today's plan has it as a mobile; one that would
  // be today's number of another kind stays ambiguous.
  bool MarkedMobile = false;

  // Whether an ambiguous number may be decided, as old or as today's.
  bool DecidesAmbiguous() const { return AmbiguousAsOld || AmbiguousAsMobile || MarkedMobile; }
};

// A number in its national form, split into prefix and local number: ASCII
// digits only, the prefix with its leading zero.
struct NationalNumber {
  std::array<char, kMaxNewNationalDigits> Digits{};
  std::uint8_t PrefixLength = 0;
  std::uint8_t Length = 0;

  std::string_view Prefix() const { return {Digits.data(), PrefixLength}; }
  std::string_view Local() const {
    return {Digits.data() + PrefixLength, static_cast<std::size_t>(Length - PrefixLength)};
  }
  friend bool operator==(const NationalNumber&, const NationalNumber&) = default;
};

// The ASCII blanks around a value: space and tab. (Inside a number the
// reader also takes U+00A0 and the Windows-1250 byte A0 for a blank.)
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A text read as a number. Blanks at either end are ignored; "+421",
// "(+421)", "00421" and "00 421" (optionally followed by "(0)") stand for the
// leading zero of the national form. Blanks are space, tab, U+00A0 and the
// byte A0; "/", "-", ".", U+2010, U+2013 and U+2014 are marks; a separation
// is a run of blanks with at most one mark in it, or a bracket. After the
// prefix every group has two digits or more. With Failure None, Number holds the split: where
// the writer separated the prefix (a blank, "/", "-" or brackets) that split,
// otherwise the longest prefix of the plan (old, new or mobile) at the start
// of the digits. Digits with no separation and no known prefix at their start
// read with PrefixLength 0.
struct ReadNumber {
  ReadFailure Failure = ReadFailure::None;
  NationalNumber Number;
  bool Separated = false;  // the writer separated Number's prefix
  WrittenForm Form = WrittenForm::National;
};

ReadNumber ReadWholeNumber(std::string_view text);

// One whole number converted, read against the old plan and today's:
// - a number that only the old plan has converts (Converted);
// - one of today's plan that no old number reads as is AlreadyNew or Mobile;
// - one that reads both ways ("0944 123456": 0944 was Gelnica and is a
//   mobile network now) is Ambiguous, unless options say to take it as old.
// A separated prefix decides which readings there are: "0917 123456" is
// mobile only, 0917 being no old prefix. Numbers of neither plan keep their
// prefix's class (a new prefix is AlreadyNew whatever its length), but a
// local number shorter than the old plan's shortest is refused.
// For Converted, AlreadyNew and Mobile, NewNumber is the number in the new
// plan (the new prefix and the local number with any lead digits in front),
// exactly what ConvertNumber gives for OldNumber's prefix and local digits.
// For Unknown and Ambiguous, OldNumber is what was read (for Ambiguous split
// at the old prefix); for Unreadable, Failure says why; Foreign has Failure
// ForeignCountryCode. Form is how the writer put the country.
struct WholeConversion {
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  ReadFailure Failure = ReadFailure::None;
  NationalNumber OldNumber;
  NationalNumber NewNumber;
  WrittenForm Form = WrittenForm::National;
  // Ambiguous: the kind of number today's plan reads it as (else the first).
  NumberType TodaysType = NumberType::FixedLine;
  // Converted: the new number is none of today's plan (NotValidToday), told
  // by the reader that converted it, which knows it at the least cost.
  bool NotToday = false;
  friend bool operator==(const WholeConversion&, const WholeConversion&) = default;
};

WholeConversion ConvertWholeNumber(std::string_view text, const ReadOptions& options = {});

// "converted", "already-new", "mobile", "unknown", "unreadable",
// "ambiguous", "foreign".
std::string_view OutcomeName(Outcome outcome);
// Outcomes that have a number in the new plan to write.
inline bool HasNewNumber(Outcome outcome) {
  return outcome == Outcome::Converted || outcome == Outcome::AlreadyNew ||
         outcome == Outcome::Mobile;
}
// Outcomes that are reported one by one and fail a run: an unknown
// prefix, an unreadable or an ambiguous number.
inline bool IsReported(Outcome outcome) {
  return outcome == Outcome::Unknown || outcome == Outcome::Unreadable ||
         outcome == Outcome::Ambiguous;
}
// Outcomes rare enough that a summary names them only where there are some.
inline bool IsRareOutcome(Outcome outcome) {
  return outcome == Outcome::Ambiguous || outcome == Outcome::Foreign;
}
// A short English reason for a failure ("letters", "two plus signs", ...).
std::string_view FailureReason(ReadFailure failure);
// Why a number did not convert: "unknown prefix", or its failure's. Empty
// for the outcomes that need none; an ambiguous number's needs the number
// (below).
std::string_view ReasonOf(Outcome outcome, ReadFailure failure);
// An ambiguous number's reason, naming that kind: "ambiguous: old number or
// shared-cost number of today".
std::string_view AmbiguousReason(NumberType today);
// Why a number did not convert, an ambiguous one's naming its kind of today.
inline std::string_view ReasonOf(const WholeConversion& conversion) {
  return conversion.Outcome == Outcome::Ambiguous
             ? AmbiguousReason(conversion.TodaysType)
             : ReasonOf(conversion.Outcome, conversion.Failure);
}

// Whether a number in its national form is one of today's plan. The
// conversion gives a number of 1 July 2001, and some of those have been
// lengthened since ("02 1234567" has a digit too few): still the conversion,
// but the caller is told.
bool IsValidToday(const NationalNumber& number);
inline bool NotValidToday(const WholeConversion& conversion) {
  return conversion.Outcome == Outcome::Converted && conversion.NotToday;
}
// The warning for such a number, which scripts read as its reason, and its
// word in a summary's counts ("2 not valid today").
inline constexpr std::string_view kReasonNotValidToday =
    N_("converted to its 2001 form, which is not a number of today's plan");
inline constexpr std::string_view kNotValidTodayWord = "not valid today";
// The reason a number is reported with, empty where it is not: why it did
// not convert, or the warning of a converted number that is none of today's
// plan (which does not fail the run).
inline std::string_view ReportedReason(const WholeConversion& conversion) {
  if (NotValidToday(conversion)) return kReasonNotValidToday;
  return IsReported(conversion.Outcome) ? ReasonOf(conversion) : std::string_view{};
}

// The written forms of a number: national, prefix and local number separated
// by one blank ("037 6320001"), and E.164 ("+421376320001"). Both fit in the
// buffer; the result points into it.
using NumberText = std::array<char, kMaxNewNationalDigits + 10>;
std::string_view FormatNational(const NationalNumber& number, NumberText& buffer);
std::string_view FormatE164(const NationalNumber& number, NumberText& buffer);
// The form the writer chose: national, or international with the country
// as written ("+421 37 6320001", "00421 37 6320001").
std::string_view FormatAsWritten(const NationalNumber& number, WrittenForm form,
                                 NumberText& buffer);

}  // namespace renumbering
