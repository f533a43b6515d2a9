// prevod PREFIX LOCAL: the five texts of the window.
#include "messages.h"
#include "modes.h"

namespace prevod {

bool TakesPrefixLocal(const Options& options) {
  return options.operands.size() == 2;
}

std::string PrefixLocalUsageError(const Options& options) {
  if (!options.inputs.empty() || options.e164) return std::string(messages::kPrefixLocalOptions);
  return {};
}

int RunPrefixLocal(const Options& options, const Streams& streams) {
  const std::string& prefix = options.operands[0];
  const renumbering::ConversionResult result =
      renumbering::ConvertNumber(prefix, options.operands[1]);
  streams.out.Write(options.json ? FormatJson(result) + "\n" : FormatText(result));
  return renumbering::ClassifyPrefix(prefix) == renumbering::PrefixClass::Unknown
             ? kExitUnknownPrefix
             : kExitKnownPrefix;
}

}  // namespace prevod
