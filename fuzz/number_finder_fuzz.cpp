// Any bytes as a cell, a TEL value or running text, in UTF-8 or Windows-1250: the numbers found lie
// in order within the text, each is what the whole-number reader makes of its bytes, running text
// finds only numbers that read, and a value that is one "PREFIX LOCAL" gets from the fast path what
// the finder gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"
#include "renumbering/fast_number.h"
#include "renumbering/number_finder.h"

namespace {

using fuzzing::Require;
using renumbering::FindMode;
using renumbering::Outcome;

void CheckFinds(std::string_view text, FindMode mode, const renumbering::ReadOptions& options,
                renumbering::TextEncoding encoding = renumbering::TextEncoding::Utf8) {
  renumbering::NumberFinder finder(text, mode, options, encoding);
  renumbering::FoundNumber found;
  std::size_t after = 0;
  std::size_t count = 0;
  while (finder.Next(found)) {
    Require(++count <= text.size() + 1);
    Require(after <= found.Begin && found.Begin <= found.End && found.End <= text.size());
    const std::string_view number = text.substr(found.Begin, found.End - found.Begin);
    if (mode == FindMode::Text || !number.empty()) {
      Require(found.Conversion == renumbering::ConvertWholeNumber(number, options));
    }
    if (mode == FindMode::Text) {
      Require(found.Conversion.Outcome != Outcome::Unknown &&
              found.Conversion.Outcome != Outcome::Unreadable);
    }
    after = found.End;
  }
  Require(!finder.Next(found));
  // A value always holds one number at least, if only the text read whole.
  Require(mode == FindMode::Text || count >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const FindMode mode : {FindMode::Value, FindMode::Text}) {
    CheckFinds(text, mode, {});
    CheckFinds(text, mode, {.AmbiguousAsOld = true, .RestoreZero = true});
    CheckFinds(text, mode, {}, renumbering::TextEncoding::Windows1250);
  }
  renumbering::WholeConversion fast;
  if (renumbering::TryFastConversion(text, fast)) {
    renumbering::NumberFinder finder(text, FindMode::Value);
    renumbering::FoundNumber found;
    Require(finder.Next(found));
    Require(found.Begin == 0 && found.End == text.size() && found.Conversion == fast);
    Require(!finder.Next(found));
  }
  return 0;
}
