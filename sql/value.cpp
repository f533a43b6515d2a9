#include "sql/value.h"

#include "batch/value_conversion.h"

namespace sql {

ValueAnswer RewriteValue(std::string_view value) {
  ValueAnswer answer;
  // The blanks around a number are kept, as in a CSV cell.
  const std::string_view core = renumbering::TrimBlanks(value);
  const renumbering::WholeConversion conversion = batch::ConvertValue(core);
  answer.Outcome = conversion.Outcome;
  answer.Reason = answer.Outcome == renumbering::Outcome::Unknown ||
                          answer.Outcome == renumbering::Outcome::Unreadable
                      ? batch::ReasonOf(conversion.Outcome, conversion.Failure)
                      : std::string_view{};
  if (!answer.Reason.empty()) return answer;

  renumbering::NumberText buffer;
  answer.E164 = renumbering::FormatE164(conversion.NewNumber, buffer);
  if (answer.Outcome == renumbering::Outcome::Converted) {
    // Written with the country code ("+421", "00421"), it stays international.
    const bool international = core.starts_with('+') || core.starts_with("00");
    const std::string_view number = international
                                        ? std::string_view(answer.E164)
                                        : renumbering::FormatNational(conversion.NewNumber, buffer);
    const std::size_t lead = core.empty() ? value.size() : core.data() - value.data();
    answer.Changed = true;
    answer.Rewritten.reserve(value.size() - core.size() + number.size());
    answer.Rewritten.append(value.substr(0, lead))
        .append(number)
        .append(value.substr(lead + core.size()));
  }
  return answer;
}

}  // namespace sql
