// Any bytes at all read as a whole number: no crash, no undefined behaviour,
// and the answers keep their promises. The stream's fast path agrees with the
// full reader, conversion agrees with ConvertNumber, and a new number reads
// back as itself, already new or mobile.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"
#include "renumbering/fast_number.h"
#include "renumbering/todays_plan.h"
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
    // A local number too short for the old plan is too short for the new.
    if (again.Outcome == Outcome::Unreadable) {
      Require(again.Failure == ReadFailure::LocalTooShort);
      continue;
    }
    Require(again.Outcome == Outcome::AlreadyNew || again.Outcome == Outcome::Mobile);
    Require(again.OldNumber == number && again.NewNumber == number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const renumbering::ReadNumber read = renumbering::ReadWholeNumber(text);
  const renumbering::WholeConversion conversion = renumbering::ConvertWholeNumber(text);
  Require(!renumbering::OutcomeName(conversion.Outcome).empty());

  renumbering::WholeConversion fast;
  if (renumbering::TryFastConversion(text, fast)) {
    Require(fast == conversion);
    char out[renumbering::kMaxFastOutput];
    const renumbering::FastRewrite rewrite = renumbering::TryFastRewrite(text, false, out);
    Require(rewrite.Decided && rewrite.NotValidToday == renumbering::NotValidToday(conversion));
  }
  // The options change only the numbers they are about.
  const renumbering::WholeConversion asOld =
      renumbering::ConvertWholeNumber(text, {.AmbiguousAsOld = true});
  Require(conversion.Outcome == Outcome::Ambiguous ? asOld.Outcome == Outcome::Converted
                                                   : asOld == conversion);
  const renumbering::WholeConversion restored =
      renumbering::ConvertWholeNumber(text, {.RestoreZero = true});
  Require(conversion.Failure == ReadFailure::MissingLeadingZero
              ? (restored.Outcome == Outcome::Converted || restored.Outcome == Outcome::Ambiguous)
              : restored == conversion);

  if (read.Failure != ReadFailure::None) {
    Require(conversion.Failure == read.Failure);
    Require(
        conversion.Outcome ==
        (read.Failure == ReadFailure::ForeignCountryCode ? Outcome::Foreign : Outcome::Unreadable));
    Require(!renumbering::FailureReason(read.Failure).empty());
    return 0;
  }
  CheckNumber(read.Number);
  Require(read.Number.Length <= renumbering::kMaxNationalDigits);
  const std::string_view local = read.Number.Local();
  // Old local numbers never begin with 0, some of today's do; a split with no
  // prefix keeps all digits.
  Require(!local.empty());
  const std::string_view digits(read.Number.Digits.data(), read.Number.Length);
  const renumbering::TodaysRange* today = renumbering::FindTodaysNumber(digits);
  Require(read.Number.PrefixLength == 0 || local.front() != '0' || today != nullptr);
  // A number of today's plan is never converted, unless its writer separated
  // an old prefix that is not today's ("091 5123456").
  Require(conversion.Outcome != Outcome::Converted || today == nullptr ||
          (read.Separated && read.Number.PrefixLength != today->PrefixLength &&
           renumbering::ClassifyPrefix(read.Number.Prefix()) == renumbering::PrefixClass::Old));

  switch (conversion.Outcome) {
    case Outcome::Converted: {
      const NationalNumber& old = conversion.OldNumber;
      Require(renumbering::ClassifyPrefix(old.Prefix()) == renumbering::PrefixClass::Old);
      Require(old.Local().size() >= renumbering::kMinOldLocalDigits);
      const renumbering::ConversionResult expected =
          renumbering::ConvertNumber(old.Prefix(), old.Local());
      CheckNumber(conversion.NewNumber);
      Require(conversion.NewNumber.Prefix() == expected.NewPrefix);
      Require(conversion.NewNumber.Local() == expected.NewLocalNumber);
      CheckReadsBack(conversion.NewNumber);
      break;
    }
    case Outcome::AlreadyNew:
    case Outcome::Mobile:
      Require(conversion.NewNumber == conversion.OldNumber);
      CheckNumber(conversion.NewNumber);
      break;
    case Outcome::Unknown:
      Require(conversion.NewNumber.Length == 0);
      break;
    case Outcome::Ambiguous:
      Require(renumbering::ClassifyPrefix(conversion.OldNumber.Prefix()) ==
              renumbering::PrefixClass::Old);
      break;
    case Outcome::Unreadable:
      Require(conversion.Failure == ReadFailure::LocalTooShort ||
              conversion.Failure == ReadFailure::WrongLength);
      break;
    case Outcome::Foreign:
      Require(false);
      break;
  }
  return 0;
}
