// Any bytes at all read as a whole number: no crash, no undefined behaviour,
// and the answers keep their promises. The stream's fast path agrees with the
// full reader, conversion agrees with ConvertNumber, and a new number reads
// back as itself, already new or mobile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fast_path.h"
#include "require.h"
#include "whole_number.h"

namespace {

using renumbering::NationalNumber;
using renumbering::Outcome;
using renumbering::ReadFailure;

using fuzzing::Require;

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void CheckNumber(const NationalNumber& number) {
  Require(number.length <= renumbering::kMaxNewNationalDigits);
  Require(number.prefixLength <= number.length);
  Require(AllDigits(number.Prefix()) && AllDigits(number.Local()));
}

// A new number, written either way, reads back as itself.
void CheckReadsBack(const NationalNumber& number) {
  renumbering::NumberText national;
  renumbering::NumberText e164;
  for (const std::string_view text :
       {renumbering::FormatNational(number, national), renumbering::FormatE164(number, e164)}) {
    if (number.length > renumbering::kMaxNationalDigits) {
      Require(renumbering::ReadWholeNumber(text).failure == ReadFailure::TooManyDigits);
      continue;
    }
    const renumbering::WholeConversion again = renumbering::ConvertWholeNumber(text);
    Require(again.outcome == Outcome::AlreadyNew || again.outcome == Outcome::Mobile);
    Require(again.oldNumber == number && again.newNumber == number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const renumbering::ReadNumber read = renumbering::ReadWholeNumber(text);
  const renumbering::WholeConversion conversion = renumbering::ConvertWholeNumber(text);
  Require(conversion.failure == read.failure);
  Require(!renumbering::OutcomeName(conversion.outcome).empty());

  renumbering::WholeConversion fast;
  if (batch::TryFastConversion(text, fast)) {
    Require(fast == conversion);
  }

  if (read.failure != ReadFailure::None) {
    Require(conversion.outcome == Outcome::Unreadable);
    Require(!renumbering::FailureReason(read.failure).empty());
    return 0;
  }
  CheckNumber(read.number);
  Require(read.number.length <= renumbering::kMaxNationalDigits);
  Require(conversion.oldNumber == read.number);
  const std::string_view local = read.number.Local();
  // Local numbers never begin with 0; a split with no prefix keeps all digits.
  Require(!local.empty());
  Require(read.number.prefixLength == 0 || local.front() != '0');

  const renumbering::PrefixClass kind = renumbering::ClassifyPrefix(read.number.Prefix());
  if (kind == renumbering::PrefixClass::Unknown) {
    Require(conversion.outcome == Outcome::Unknown && conversion.newNumber.length == 0);
    return 0;
  }
  const renumbering::ConversionResult expected =
      renumbering::ConvertNumber(read.number.Prefix(), local);
  CheckNumber(conversion.newNumber);
  Require(conversion.newNumber.Prefix() == expected.NewPrefix);
  Require(conversion.newNumber.Local() == expected.NewLocalNumber);
  CheckReadsBack(conversion.newNumber);
  return 0;
}
