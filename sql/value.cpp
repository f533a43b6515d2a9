#include "sql/value.h"

#include "renumbering/value_reader.h"

namespace sql {

ValueAnswer RewriteValue(std::string_view value) {
  ValueAnswer answer;
  // Read as a CSV cell is: every number in it, the bytes around them kept.
  std::size_t numbers = 0;
  bool failed = false;
  bool converted = false;
  bool warned = false;
  renumbering::WholeConversion single;
  std::string rewritten;
  answer.Changed = renumbering::RewriteValueNumbers(
      value, renumbering::ValueOptions{}, rewritten,
      [&](const renumbering::FoundNumber& found, std::string_view) {
        const renumbering::WholeConversion& conversion = found.Conversion;
        if (++numbers == 1) single = conversion;
        // The value's outcome: the first number that did not
        // convert, else converted where one did, else the first's.
        if (failed) return;
        if (renumbering::IsReported(conversion.Outcome)) {
          failed = true;
          answer.Outcome = conversion.Outcome;
          answer.Reason = renumbering::ReasonOf(conversion.Outcome, conversion.Failure);
        } else if (conversion.Outcome == renumbering::Outcome::Converted) {
          converted = true;
          warned = warned || renumbering::NotValidToday(conversion);
        }
      });
  if (answer.Changed) answer.Rewritten = std::move(rewritten);
  if (failed) return answer;
  if (numbers == 0) {
    answer.Outcome = renumbering::Outcome::Unreadable;
    answer.Reason = renumbering::FailureReason(renumbering::ReadFailure::Empty);
    return answer;
  }
  answer.Outcome = converted ? renumbering::Outcome::Converted : single.Outcome;
  if (warned) answer.Reason = renumbering::kReasonNotValidToday;
  // E.164 only where the value is one number of the plan.
  if (numbers == 1 && renumbering::HasNewNumber(single.Outcome)) {
    renumbering::NumberText buffer;
    answer.E164 = renumbering::FormatE164(single.NewNumber, buffer);
  }
  return answer;
}

}  // namespace sql
