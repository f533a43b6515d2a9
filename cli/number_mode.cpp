// prevod NUMBER: one whole number, written as a line of a stream comes out.
#include "batch/value_conversion.h"
#include "cli/messages.h"
#include "cli/modes.h"

namespace prevod {

bool TakesNumber(const Options& options) {
  return options.Operands.size() == 1;
}

std::string NumberUsageError(const Options& options) {
  if (!options.Inputs.empty()) return std::string(messages::kInputWithOperand);
  return {};
}

int RunNumber(const Options& options, const Streams& streams) {
  const std::string& number = options.Operands[0];
  std::string line;
  const renumbering::WholeConversion conversion =
      batch::RewriteLine(number, options.Format(), line, batch::kMaxLineBytes, options.Read());
  line += '\n';
  streams.Out.Write(line);
  const std::string_view reason = batch::ReportedReason(conversion);
  if (!reason.empty())
    Complain(streams, std::string(reason) + ": \"" + PrintableText(number) + "\"");
  // A warning does not fail the run.
  return batch::IsReported(conversion.Outcome) ? kExitSomeNotConverted : kExitAllConverted;
}

}  // namespace prevod
