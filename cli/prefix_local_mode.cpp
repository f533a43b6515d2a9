// prevod PREFIX LOCAL: the five texts of the window.
#include "cli/messages.h"
#include "cli/modes.h"

namespace prevod {

// Two operands are enough for a yes, even beside --text, so which mode gets them is settled by the
// order of kModes in Run.
bool TakesPrefixLocal(const Options& options) {
  return options.Operands.size() == 2;
}

std::string PrefixLocalUsageError(const Options& options) {
  if (!options.Inputs.empty() || options.E164) return std::string(messages::kPrefixLocalOptions);
  return {};
}

// The status is judged from the prefix alone and after the write, so an unknown prefix still
// prints its result.
int RunPrefixLocal(const Options& options, const Streams& streams) {
  const std::string& prefix = options.Operands[0];
  const renumbering::ConversionResult result =
      renumbering::ConvertNumber(prefix, options.Operands[1]);
  streams.Out.Write(options.Json ? FormatJson(result) + "\n" : FormatText(result));
  return renumbering::ClassifyPrefix(prefix) == renumbering::PrefixClass::Unknown
             ? kExitUnknownPrefix
             : kExitKnownPrefix;
}

}  // namespace prevod
