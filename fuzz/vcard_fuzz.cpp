// Any bytes through the vCard rewriter: the same output whatever the size of
// the reads, byte for byte the input when nothing converted, and UTF-8 where
// the input is (a refolded line is never cut inside a character).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "batch/text_encoding.h"
#include "batch/vcard_rewriter.h"
#include "fuzz/file_rewriters_fuzz.h"
#include "fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FuzzInput input = fuzzing::Split(data, size);
  const batch::VcardOptions options{.Format = (input.Choice & 1) ? batch::Format::E164
                                                                 : batch::Format::National};
  const auto rewrite = [&](std::size_t piece, batch::VcardResult& result) {
    batch::StringSource source(input.File, piece);
    batch::StringSink sink;
    fuzzing::Quiet reporter;
    result = batch::RewriteVcard(source, sink, options, reporter);
    return sink.Bytes();
  };
  batch::VcardResult whole, pieces;
  const std::string out = rewrite(std::string_view::npos, whole);
  fuzzing::Require(out == rewrite(1 + (input.Choice >> 1), pieces));
  fuzzing::Require(whole.Counts.ByOutcome == pieces.Counts.ByOutcome);
  fuzzing::Require(!batch::IsValidUtf8(input.File) || batch::IsValidUtf8(out));
  // A fold may be dropped where a value got shorter; no line is ever added.
  fuzzing::Require(std::count(out.begin(), out.end(), '\n') <=
                   std::count(input.File.begin(), input.File.end(), '\n'));
  // Nothing converted (and, in E.164, nothing new or mobile rewritten in that
  // form): the input, byte for byte.
  const bool rewritesNew =
      options.Format == batch::Format::E164 &&
      whole.Counts[renumbering::Outcome::AlreadyNew] + whole.Counts[renumbering::Outcome::Mobile] !=
          0;
  if (whole.Counts[renumbering::Outcome::Converted] == 0 && !rewritesNew) {
    fuzzing::Require(out == input.File);
  }
  return 0;
}
