// Any bytes through the CSV rewriter: the same output whatever the size of
// the reads and the pieces of the worker threads, no line lost, and byte for
// byte the input when nothing converted.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "batch/csv_rewriter.h"
#include "fuzz/file_rewriters_fuzz.h"

namespace {

struct Run {
  bool Refused = false;
  std::string Out;
  batch::CsvResult Result;
};

// In pieces of piece bytes, or (0) read in place, as a mapped file is.
Run Rewrite(std::string_view file, const batch::CsvOptions& options, std::size_t piece) {
  batch::StringSource pieces(file, piece);
  batch::InPlaceSource whole(file);
  batch::Source& source = piece == 0 ? static_cast<batch::Source&>(whole) : pieces;
  batch::StringSink sink;
  fuzzing::Quiet reporter;
  Run run;
  try {
    run.Result = batch::RewriteCsv(source, sink, options, reporter);
  } catch (const batch::CsvSetupError&) {
    run.Refused = true;
    fuzzing::Require(sink.Bytes().empty());
  }
  run.Out = sink.Bytes();
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FuzzInput input = fuzzing::Split(data, size);
  batch::CsvOptions options;
  options.Column = std::to_string(1 + (input.Choice & 3));
  options.Header = (input.Choice & 4) == 0;
  if (input.Choice & 8) options.KeepOriginal = "Old";
  if (input.Choice & 16) options.Delimiter = ';';
  options.Format = (input.Choice & 32) ? batch::Format::E164 : batch::Format::National;

  // One machine on whole reads, against worker threads on pieces of a few
  // bytes read in short reads, and on the same pieces read in place.
  options.Threads = 1;
  const Run whole = Rewrite(input.File, options, std::string_view::npos);
  options.Threads = 3;
  options.PieceBytes = 1 + (input.Choice >> 6) * 5;
  const Run pieces = Rewrite(input.File, options, 1 + (input.Choice >> 6) * 3);
  fuzzing::Require(whole.Refused == pieces.Refused);
  fuzzing::Require(whole.Out == pieces.Out);
  fuzzing::Require(whole.Result.Counts.ByOutcome == pieces.Result.Counts.ByOutcome);
  fuzzing::Require(whole.Result.Counts.Lines == pieces.Result.Counts.Lines);
  const Run inPlace = Rewrite(input.File, options, 0);
  fuzzing::Require(inPlace.Refused == whole.Refused && inPlace.Out == whole.Out);
  fuzzing::Require(inPlace.Result.Counts.ByOutcome == whole.Result.Counts.ByOutcome);
  fuzzing::Require(inPlace.Result.Counts.Lines == whole.Result.Counts.Lines);
  if (whole.Refused) return 0;
  if (options.KeepOriginal) return 0;  // the kept cells may hold newlines of their own
  fuzzing::Require(std::count(whole.Out.begin(), whole.Out.end(), '\n') ==
                   std::count(input.File.begin(), input.File.end(), '\n'));
  // Nothing converted (and, in E.164, nothing new or mobile rewritten in that
  // form): the input, byte for byte.
  const batch::LineCounts& counts = whole.Result.Counts;
  const bool rewritesNew =
      options.Format == batch::Format::E164 &&
      counts[renumbering::Outcome::AlreadyNew] + counts[renumbering::Outcome::Mobile] != 0;
  if (counts[renumbering::Outcome::Converted] == 0 && !rewritesNew) {
    fuzzing::Require(whole.Out == input.File);
  }
  return 0;
}
