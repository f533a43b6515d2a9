// Any bytes through the CSV rewriter: the same output, counts and
// diagnostics whatever the size of the reads and the pieces of the worker
// threads (whole reads take the fast path for a cell of just a number that
// pieces of a few bytes leave to the value reader), no line lost, and byte for
// byte the input when nothing converted; with one number column or two, and
// as a UTF-16 file through the transcoding source and sink, which give back
// any bytes exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "batch/csv_rewriter.h"
#include "batch/utf16.h"
#include "fuzz/file_rewriters_fuzz.h"
#include "fuzz/fuzz_target.h"

namespace {

struct Run {
  bool Refused = false;
  std::string Out;
  batch::CsvResult Result;
  std::vector<std::string> Diagnostics;
};

// UTF-16 bytes as the CLI reads and writes them, or bytes as they are.
struct Encoding {
  bool Utf16 = false;
  batch::ByteOrder Order = batch::ByteOrder::LittleEndian;
};

// In pieces of piece bytes, or (0) read in place, as a mapped file is, after
// a look at its first two bytes as the CLI takes one.
Run Rewrite(std::string_view file, const batch::CsvOptions& options, std::size_t piece,
            Encoding encoding) {
  batch::StringSource pieces(file, piece);
  batch::InPlaceSource mapped(file);
  char first[2];
  const std::size_t looked = piece == 0 ? mapped.Read(first, sizeof first) : 0;
  batch::PrefixedSource whole(std::string(first, looked), mapped);
  batch::Source& bytes = piece == 0 ? static_cast<batch::Source&>(whole) : pieces;
  batch::StringSink sink;
  batch::Utf16Source decoded(bytes, encoding.Order);
  batch::Utf16Sink encoded(sink, encoding.Order);
  batch::Source& source = encoding.Utf16 ? static_cast<batch::Source&>(decoded) : bytes;
  batch::Sink& out = encoding.Utf16 ? static_cast<batch::Sink&>(encoded) : sink;
  fuzzing::Collected reporter;
  Run run;
  try {
    run.Result = batch::RewriteCsv(source, out, options, reporter);
    encoded.Finish();
  } catch (const batch::CsvSetupError&) {
    run.Refused = true;
    fuzzing::Require(sink.Bytes().empty());
  }
  run.Out = sink.Bytes();
  run.Diagnostics = std::move(reporter.Lines);
  return run;
}

// UTF-16 bytes through the source and back through the sink, read in pieces
// and written in pieces of their own: the same bytes.
void RequireLosslessTranscoding(std::string_view file, std::size_t piece, batch::ByteOrder order) {
  batch::StringSource bytes(file, piece);
  batch::Utf16Source decoded(bytes, order);
  batch::StringSink sink;
  batch::Utf16Sink encoded(sink, order);
  char buffer[7];
  for (std::size_t got; (got = decoded.Read(buffer, 1 + piece % sizeof buffer)) > 0;) {
    encoded.Write({buffer, got});
  }
  encoded.Finish();
  fuzzing::Require(sink.Bytes() == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput input = fuzzing::Split(data, size);
  // A second byte chooses more: a second number column, UTF-16.
  unsigned char more = 0;
  if (!input.File.empty()) {
    more = static_cast<unsigned char>(input.File.front());
    input.File.remove_prefix(1);
  }
  batch::CsvOptions options;
  const unsigned column = 1 + (input.Choice & 3);
  options.Columns = {std::to_string(column)};
  if (more & 1) options.Columns.push_back(std::to_string(1 + (column + (more >> 4)) % 5));
  options.Header = (input.Choice & 4) == 0;
  if (input.Choice & 8) options.KeepOriginal.assign(options.Columns.size(), "Old");
  if (input.Choice & 16) options.Delimiter = ';';
  options.Format = (input.Choice & 32) ? batch::Format::E164 : batch::Format::National;
  Encoding encoding;
  encoding.Utf16 = (more & 2) != 0;
  encoding.Order = (more & 4) ? batch::ByteOrder::BigEndian : batch::ByteOrder::LittleEndian;
  if (encoding.Utf16) options.Encoding = batch::TextEncoding::Utf8;
  const std::size_t readSize = 1 + (input.Choice >> 6) * 3;
  if (encoding.Utf16) RequireLosslessTranscoding(input.File, readSize, encoding.Order);

  // One machine on whole reads, against worker threads on pieces of a few
  // bytes read in short reads, and on the same pieces read in place.
  options.Threads = 1;
  const Run whole = Rewrite(input.File, options, std::string_view::npos, encoding);
  options.Threads = 3;
  options.PieceBytes = 1 + (input.Choice >> 6) * 5;
  const Run pieces = Rewrite(input.File, options, readSize, encoding);
  fuzzing::Require(whole.Refused == pieces.Refused);
  fuzzing::Require(whole.Out == pieces.Out);
  fuzzing::Require(whole.Result.Counts.ByOutcome == pieces.Result.Counts.ByOutcome);
  fuzzing::Require(whole.Result.Counts.Lines == pieces.Result.Counts.Lines);
  fuzzing::Require(whole.Result.Counts.NotValidToday == pieces.Result.Counts.NotValidToday);
  fuzzing::Require(whole.Diagnostics == pieces.Diagnostics);
  const Run inPlace = Rewrite(input.File, options, 0, encoding);
  fuzzing::Require(inPlace.Refused == whole.Refused && inPlace.Out == whole.Out);
  fuzzing::Require(inPlace.Result.Counts.ByOutcome == whole.Result.Counts.ByOutcome);
  fuzzing::Require(inPlace.Result.Counts.Lines == whole.Result.Counts.Lines);
  fuzzing::Require(inPlace.Diagnostics == whole.Diagnostics);
  if (whole.Refused) return 0;
  if (!options.KeepOriginal.empty()) return 0;  // the kept cells may hold newlines of their own
  // Nothing converted (and, in E.164, nothing new or mobile rewritten in that
  // form): the input, byte for byte.
  const batch::LineCounts& counts = whole.Result.Counts;
  const bool rewritesNew =
      options.Format == batch::Format::E164 &&
      counts[renumbering::Outcome::AlreadyNew] + counts[renumbering::Outcome::Mobile] != 0;
  if (counts[renumbering::Outcome::Converted] == 0 && !rewritesNew) {
    fuzzing::Require(whole.Out == input.File);
  }
  if (encoding.Utf16) return 0;  // a line end is two bytes there, a byte 0A may be half a unit
  fuzzing::Require(std::count(whole.Out.begin(), whole.Out.end(), '\n') ==
                   std::count(input.File.begin(), input.File.end(), '\n'));
  return 0;
}
