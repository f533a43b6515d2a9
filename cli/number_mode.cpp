// prevod NUMBER: one whole number, written as a line of a stream comes out.
#include "messages.h"
#include "modes.h"
#include "value_conversion.h"

namespace prevod {

bool TakesNumber(const Options& options) {
  return options.operands.size() == 1;
}

std::string NumberUsageError(const Options& options) {
  if (!options.inputs.empty()) return std::string(messages::kInputWithOperand);
  return {};
}

int RunNumber(const Options& options, const Streams& streams) {
  const std::string& number = options.operands[0];
  std::string line;
  const renumbering::WholeConversion conversion =
      batch::RewriteLine(number, options.Format(), line);
  line += '\n';
  streams.out.Write(line);
  using renumbering::Outcome;
  const bool converted = conversion.failure == renumbering::ReadFailure::None &&
                         conversion.outcome != Outcome::Unknown;
  if (converted) return kExitAllConverted;
  const std::string_view reason = batch::ReasonOf(conversion.outcome, conversion.failure);
  Complain(streams, std::string(reason) + ": \"" + PrintableText(number) + "\"");
  return kExitSomeNotConverted;
}

}  // namespace prevod
