// Any bytes at all read as a whole number: no crash, no undefined behaviour,
// and the answers keep their promises. The stream's fast path agrees with the
// full reader, conversion agrees with ConvertNumber, and a new number reads
// back as itself, already new or mobile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "batch/fast_path.h"
#include "fuzz/require.h"
#include "renumbering/whole_number.h"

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
  Require(number.Length <= renumbering::kMaxNewNationalDigits);
  Require(number.PrefixLength <= number.Length);
  Require(AllDigits(number.Prefix()) && AllDigits(number.Local()));
}

// A new number, written either way, reads back as itself.
void CheckReadsBack(const NationalNumber& number) {
  renumbering::NumberText national;
  renumbering::NumberText e164;
  for (const std::string_view text :
       {renumbering::FormatNational(number, national), renumbering::FormatE164(number, e164)}) {
    if (number.Length > renumbering::kMaxNationalDigits) {
      Require(renumbering::ReadWholeNumber(text).Failure == ReadFailure::TooManyDigits);
      continue;
    }
    const renumbering::WholeConversion again = renumbering::ConvertWholeNumber(text);
    Require(again.Outcome == Outcome::AlreadyNew || again.Outcome == Outcome::Mobile);
    Require(again.OldNumber == number && again.NewNumber == number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const renumbering::ReadNumber read = renumbering::ReadWholeNumber(text);
  const renumbering::WholeConversion conversion = renumbering::ConvertWholeNumber(text);
  Require(conversion.Failure == read.Failure);
  Require(!renumbering::OutcomeName(conversion.Outcome).empty());

  renumbering::WholeConversion fast;
  if (batch::TryFastConversion(text, fast)) {
    Require(fast == conversion);
  }

  if (read.Failure != ReadFailure::None) {
    Require(conversion.Outcome == Outcome::Unreadable);
    Require(!renumbering::FailureReason(read.Failure).empty());
    return 0;
  }
  CheckNumber(read.Number);
  Require(read.Number.Length <= renumbering::kMaxNationalDigits);
  Require(conversion.OldNumber == read.Number);
  const std::string_view local = read.Number.Local();
  // Local numbers never begin with 0; a split with no prefix keeps all digits.
  Require(!local.empty());
  Require(read.Number.PrefixLength == 0 || local.front() != '0');

  const renumbering::PrefixClass kind = renumbering::ClassifyPrefix(read.Number.Prefix());
  if (kind == renumbering::PrefixClass::Unknown) {
    Require(conversion.Outcome == Outcome::Unknown && conversion.NewNumber.Length == 0);
    return 0;
  }
  const renumbering::ConversionResult expected =
      renumbering::ConvertNumber(read.Number.Prefix(), local);
  CheckNumber(conversion.NewNumber);
  Require(conversion.NewNumber.Prefix() == expected.NewPrefix);
  Require(conversion.NewNumber.Local() == expected.NewLocalNumber);
  CheckReadsBack(conversion.NewNumber);
  return 0;
}
