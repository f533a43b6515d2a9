#include "sql/value.h"

#include "renumbering/value_reader.h"

namespace sql {

ValueAnswer RewriteValue(std::string_view value) {
  ValueAnswer answer;
  // Read as a CSV cell is: every number in it, the bytes around them kept.
  renumbering::ValueVerdict verdict;
  std::string rewritten;
  answer.Changed =
      renumbering::RewriteValueNumbers(value, renumbering::ValueOptions{}, rewritten,
                                       [&](const renumbering::FoundNumber& found,
                                           std::string_view) { verdict.Add(found.Conversion); });
  if (answer.Changed) answer.Rewritten = std::move(rewritten);
  answer.Outcome = verdict.ValueOutcome();
  answer.Reason = verdict.Reason();
  if (const renumbering::NationalNumber* number = verdict.SingleNumber()) {
    renumbering::NumberText buffer;
    answer.E164 = renumbering::FormatE164(*number, buffer);
  }
  return answer;
}

}  // namespace sql
