// Any bytes through the vCard rewriter: the same output whatever the size of
// the reads, and byte for byte the input when nothing converted.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "file_rewriters_fuzz.h"
#include "vcard_rewriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FuzzInput input = fuzzing::Split(data, size);
  const batch::VcardOptions options{.format = (input.choice & 1) ? batch::Format::E164
                                                                 : batch::Format::National};
  const auto rewrite = [&](std::size_t piece, batch::VcardResult& result) {
    batch::StringSource source(input.file, piece);
    batch::StringSink sink;
    fuzzing::Quiet reporter;
    result = batch::RewriteVcard(source, sink, options, reporter);
    return sink.Bytes();
  };
  batch::VcardResult whole, pieces;
  const std::string out = rewrite(std::string_view::npos, whole);
  fuzzing::Require(out == rewrite(1 + (input.choice >> 1), pieces));
  fuzzing::Require(whole.counts.byOutcome == pieces.counts.byOutcome);
  // A fold may be dropped where a value got shorter; no line is ever added.
  fuzzing::Require(std::count(out.begin(), out.end(), '\n') <=
                   std::count(input.file.begin(), input.file.end(), '\n'));
  if (whole.counts[renumbering::Outcome::Converted] == 0) fuzzing::Require(out == input.file);
  return 0;
}
