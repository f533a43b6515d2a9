// Any bytes through the CSV rewriter: the same output whatever the size of
// the reads and the pieces of the worker threads, no line lost, and byte for
// byte the input when nothing converted.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "csv_rewriter.h"
#include "file_rewriters_fuzz.h"

namespace {

struct Run {
  bool refused = false;
  std::string out;
  batch::CsvResult result;
};

Run Rewrite(std::string_view file, const batch::CsvOptions& options, std::size_t piece) {
  batch::StringSource source(file, piece);
  batch::StringSink sink;
  fuzzing::Quiet reporter;
  Run run;
  try {
    run.result = batch::RewriteCsv(source, sink, options, reporter);
  } catch (const batch::CsvSetupError&) {
    run.refused = true;
    fuzzing::Require(sink.Bytes().empty());
  }
  run.out = sink.Bytes();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FuzzInput input = fuzzing::Split(data, size);
  batch::CsvOptions options;
  options.column = std::to_string(1 + (input.choice & 3));
  options.header = (input.choice & 4) == 0;
  if (input.choice & 8) options.keepOriginal = "Old";
  if (input.choice & 16) options.delimiter = ';';
  options.format = (input.choice & 32) ? batch::Format::E164 : batch::Format::National;

  // One machine on whole reads, against worker threads on pieces of a few
  // bytes read in short reads.
  options.threads = 1;
  const Run whole = Rewrite(input.file, options, std::string_view::npos);
  options.threads = 3;
  options.pieceBytes = 1 + (input.choice >> 6) * 5;
  const Run pieces = Rewrite(input.file, options, 1 + (input.choice >> 6) * 3);
  fuzzing::Require(whole.refused == pieces.refused);
  fuzzing::Require(whole.out == pieces.out);
  fuzzing::Require(whole.result.counts.byOutcome == pieces.result.counts.byOutcome);
  fuzzing::Require(whole.result.counts.lines == pieces.result.counts.lines);
  if (whole.refused) return 0;
  if (options.keepOriginal) return 0;  // the kept cells may hold newlines of their own
  fuzzing::Require(std::count(whole.out.begin(), whole.out.end(), '\n') ==
                   std::count(input.file.begin(), input.file.end(), '\n'));
  if (whole.result.counts[renumbering::Outcome::Converted] == 0) {
    fuzzing::Require(whole.out == input.file);
  }
  return 0;
}
