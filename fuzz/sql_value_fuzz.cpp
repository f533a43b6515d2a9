// Any bytes as a value of a database column: sql::RewriteValue, which every
// engine's functions answer from, keeps its promises. Only a converted number
// changes, and only the number: the blanks around it stay; the new text reads
// back as that number, already new; E.164 and the reason are there exactly
// for the outcomes that have them, and agree with the whole-number reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumbering/whole_number.h"
#include "fuzz/require.h"
#include "sql/value.h"

namespace {

using fuzzing::Require;
using renumbering::Outcome;

bool IsNumberOfThePlan(Outcome outcome) {
  return outcome == Outcome::Converted || outcome == Outcome::AlreadyNew ||
         outcome == Outcome::Mobile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const sql::ValueAnswer answer = sql::RewriteValue(value);
  const std::string_view core = renumbering::TrimBlanks(value);
  const renumbering::WholeConversion plain = renumbering::ConvertWholeNumber(core);

  Require(answer.Outcome == plain.Outcome);
  Require(!sql::OutcomeWord(answer).empty());
  Require(answer.Reason.empty() == IsNumberOfThePlan(answer.Outcome));
  Require(answer.E164.empty() != IsNumberOfThePlan(answer.Outcome));
  Require(answer.Changed == (answer.Outcome == Outcome::Converted));
  if (!answer.Changed) {
    Require(answer.Rewritten.empty());
    return 0;
  }

  // The blanks around the number are those of the value.
  const std::size_t lead = static_cast<std::size_t>(core.data() - value.data());
  const std::size_t trail = value.size() - lead - core.size();
  const std::string_view rewritten = answer.Rewritten;
  Require(rewritten.size() > lead + trail);
  Require(rewritten.substr(0, lead) == value.substr(0, lead));
  Require(rewritten.substr(rewritten.size() - trail) == value.substr(value.size() - trail));

  // The new text is the new number, which reads back as itself where the
  // plan's length allows.
  renumbering::NumberText buffer;
  Require(answer.E164 == renumbering::FormatE164(plain.NewNumber, buffer));
  if (plain.NewNumber.Length > renumbering::kMaxNationalDigits) return 0;
  const renumbering::WholeConversion again =
      renumbering::ConvertWholeNumber(rewritten.substr(lead, rewritten.size() - lead - trail));
  Require(again.Outcome == Outcome::AlreadyNew);
  Require(again.NewNumber == plain.NewNumber);
  return 0;
}
