// Whole telephone numbers as people write them ("0814 20001", "+421 814 20001",
// "(0814) 20 001"), their conversion to the new plan and the new number's
// written forms. Pure functions over the tables of renumbering.h; no I/O, no
// allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumbering/renumbering.h"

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
};

// What became of one whole number.
enum class Outcome : std::uint8_t {
  Converted,   // an old prefix of the table
  AlreadyNew,  // one of NewPrefixes
  Mobile,      // one of MobilePrefixes
  Unknown,     // digits of a number, but no prefix of the plan
  Unreadable,  // no number at all: see ReadFailure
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

// The blanks a number may have around it and between its groups: space and
// tab.
inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A text read as a number. Blanks at either end are ignored; "+421" and
// "00421" (optionally followed by "(0)") stand for the leading zero of the
// national form. With Failure None, Number holds the split: where
// the writer separated the prefix (a blank, "/", "-" or brackets) that split,
// otherwise the longest prefix of the plan (old, new or mobile) at the start
// of the digits. Digits with no separation and no known prefix at their start
// read with PrefixLength 0.
struct ReadNumber {
  ReadFailure Failure = ReadFailure::None;
  NationalNumber Number;
};

ReadNumber ReadWholeNumber(std::string_view text);

// One whole number converted. For Converted, AlreadyNew and Mobile,
// NewNumber is the number in the new plan (the new prefix and the local
// number with any lead digits in front), exactly what ConvertNumber gives for
// OldNumber's prefix and local digits. For Unknown, OldNumber is what was
// read; for Unreadable, Failure says why.
struct WholeConversion {
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  ReadFailure Failure = ReadFailure::None;
  NationalNumber OldNumber;
  NationalNumber NewNumber;
  friend bool operator==(const WholeConversion&, const WholeConversion&) = default;
};

WholeConversion ConvertWholeNumber(std::string_view text);

// "converted", "already-new", "mobile", "unknown", "unreadable".
std::string_view OutcomeName(Outcome outcome);
// A short English reason for a failure ("letters", "two plus signs", ...).
std::string_view FailureReason(ReadFailure failure);

// The written forms of a number: national, prefix and local number separated
// by one blank ("037 6320001"), and E.164 ("+421376320001"). Both fit in the
// buffer; the result points into it.
using NumberText = std::array<char, kMaxNewNationalDigits + 8>;
std::string_view FormatNational(const NationalNumber& number, NumberText& buffer);
std::string_view FormatE164(const NationalNumber& number, NumberText& buffer);

}  // namespace renumbering
