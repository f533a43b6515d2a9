// prevod NUMBER: one whole number, written as a line of a stream comes out.
#include "cli/messages.h"
#include "cli/modes.h"
#include "renumbering/value_reader.h"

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
  if (conversion.Outcome == renumbering::Outcome::Foreign) return kExitAllConverted;
  const std::string_view reason = renumbering::ReportedReason(conversion);
  if (!reason.empty())
    Complain(streams, std::string(TranslateView(reason)) + ": \"" + PrintableText(number) + "\"");
  // A warning does not fail the run.
  return renumbering::IsReported(conversion.Outcome) ? kExitSomeNotConverted : kExitAllConverted;
}

}  // namespace prevod
