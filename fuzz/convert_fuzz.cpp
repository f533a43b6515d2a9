// Any bytes at all through ConvertNumber and prevod's output: no crash, no
// undefined behaviour, and the answers keep their promises. The input is the
// prefix, a NUL, then the local number (no NUL: all of it is the prefix).
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "cli/prevod.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"
#include "renumbering/renumbering.h"

namespace {

using fuzzing::Require;

// nlohmann's strict dump throws on any byte sequence that is not UTF-8.
bool IsValidUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view prefix = input.substr(0, split);
  const std::string_view local = split == input.npos ? std::string_view() : input.substr(split + 1);

  const renumbering::ConversionResult result = renumbering::ConvertNumber(prefix, local);
  // The typed local number always survives, with at most two lead digits.
  Require(result.NewLocalNumber.ends_with(local));
  Require(result.NewLocalNumber.size() <= local.size() + 2);
  Require(result == renumbering::ConvertNumber(prefix, local));
  // The prefix shown is the new one of an old prefix, else the one typed, else none.
  const auto kind = renumbering::ClassifyPrefix(prefix);
  Require(kind == renumbering::PrefixClass::Unknown ? result.NewPrefix.empty()
                                                    : !result.NewPrefix.empty());

  // prevod's JSON always parses, its texts are UTF-8, and a local number that
  // was UTF-8 comes back exactly.
  const nlohmann::json parsed = nlohmann::json::parse(prevod::FormatJson(result));
  const auto parsedLocal = parsed.at("NewLocalNumber").get<std::string>();
  Require(IsValidUtf8(parsedLocal));
  if (IsValidUtf8(result.NewLocalNumber)) Require(parsedLocal == result.NewLocalNumber);

  // What prevod prints for people is UTF-8 without control characters.
  const std::string printable = prevod::PrintableText(local);
  Require(IsValidUtf8(printable));
  for (std::size_t i = 0; i < printable.size(); ++i) {
    const auto c = static_cast<unsigned char>(printable[i]);
    Require(c >= 0x20 && c != 0x7F);
    const bool c1Control = c == 0xC2 && i + 1 < printable.size() &&
                           static_cast<unsigned char>(printable[i + 1]) < 0xA0;
    Require(!c1Control);
  }
  return 0;
}
