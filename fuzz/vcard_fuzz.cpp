// Any bytes through the vCard rewriter: the same output whatever the size of
// the reads, and byte for byte the input when nothing converted (and the
// national form was asked for).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "batch/vcard_rewriter.h"
#include "fuzz/file_rewriters_fuzz.h"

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
  // A fold may be dropped where a value got shorter; no line is ever added.
  fuzzing::Require(std::count(out.begin(), out.end(), '\n') <=
                   std::count(input.File.begin(), input.File.end(), '\n'));
  // With --e164 the new and mobile numbers are written in E.164 too.
  if (whole.Counts[renumbering::Outcome::Converted] == 0 &&
      options.Format == batch::Format::National) {
    fuzzing::Require(out == input.File);
  }
  return 0;
}
