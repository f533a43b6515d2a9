// Any bytes at all through the line stream: no crash, no undefined
// behaviour, one line out for each line in, unconverted lines byte for byte,
// the same whichever way the input arrives. The first byte chooses the format,
// the threads, reads in place or the size of the reads, the second the longest line and the
// chunk size (small, so that short inputs reach the paths of long lines); the
// rest is the stream, read as lines of numbers and as running text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/line_rewriter.h"
#include "batch/text_encoding.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"
#include "renumbering/value_reader.h"

namespace {

using renumbering::Outcome;

using fuzzing::Require;

class CheckingReporter : public batch::Reporter {
 public:
  void Diagnose(const batch::Diagnostic& d) override {
    Require(d.Line > lastLine_);
    // A failure, or a converted number that is none of today's plan.
    Require(renumbering::IsReported(d.Outcome) ||
            (d.Outcome == Outcome::Converted && d.Reason == renumbering::kReasonNotValidToday));
    warnings_ += d.Outcome == Outcome::Converted ? 1 : 0;
    Require(!d.Reason.empty() && d.Text.size() <= batch::kMaxQuotedBytes);
    lastLine_ = d.Line;
    ++count_;
  }
  std::uint64_t lastLine_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t warnings_ = 0;
};

// What the stream must give: each line rewritten on its own.
std::string LineByLine(std::string_view input, batch::Format format, std::size_t maxLineBytes,
                       std::uint64_t& lines) {
  std::string expected;
  lines = 0;
  while (!input.empty()) {
    const std::size_t newline = input.find('\n');
    std::string_view line = input.substr(0, newline == input.npos ? input.size() : newline + 1);
    input.remove_prefix(line.size());
    std::string_view ending;
    if (line.ends_with("\r\n")) {
      ending = line.substr(line.size() - 2);
    } else if (line.ends_with('\n') || line.ends_with('\r')) {
      ending = line.substr(line.size() - 1);
    }
    batch::RewriteLine(line.substr(0, line.size() - ending.size()), format, expected, maxLineBytes);
    expected.append(ending);
    ++lines;
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::uint8_t sizes = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto format = static_cast<batch::Format>(control % 3);
  const unsigned threads = (control / 3) % 2 == 0 ? 1 : 3;
  const std::size_t pieceSize = 1 + control / 6;
  // 0 keeps the real bounds.
  const std::size_t maxLineBytes = sizes == 0 ? batch::kMaxLineBytes : 1 + sizes % 32;
  const std::size_t chunkBytes = sizes == 0 ? 0 : 1 + sizes / 32 * 8;

  // Read in place (as a mapped file is) or in pieces.
  const bool inPlace = (control / 3) % 4 >= 2;
  batch::StringSource pieces(input, pieceSize);
  batch::InPlaceSource whole(input);
  batch::Source& source = inPlace ? static_cast<batch::Source&>(whole) : pieces;
  batch::StringSink sink;
  CheckingReporter reporter;
  const batch::LineCounts counts = batch::RewriteLines(source, sink,
                                                       {.Format = format,
                                                        .Threads = threads,
                                                        .MaxLineBytes = maxLineBytes,
                                                        .ChunkBytes = chunkBytes},
                                                       reporter);

  std::uint64_t lines = 0;
  Require(sink.Bytes() == LineByLine(input, format, maxLineBytes, lines));
  Require(counts.Lines == lines && counts.Bytes == input.size());
  std::uint64_t byOutcome = counts.Blank;
  for (const std::uint64_t count : counts.ByOutcome) byOutcome += count;
  Require(byOutcome == counts.Lines);
  Require(reporter.count_ == counts[Outcome::Unknown] + counts[Outcome::Unreadable] +
                                 counts[Outcome::Ambiguous] + counts.NotValidToday);
  Require(reporter.warnings_ == counts.NotValidToday);
  Require(counts.NotValidToday <= counts[Outcome::Converted]);
  Require(reporter.lastLine_ <= counts.Lines);
  Require(counts.EndsWithoutNewline == (!input.empty() && !input.ends_with('\n')));

  // Running text: no line lost, and UTF-8 out where UTF-8 came in (a number
  // replaced, a mail's quoted-printable line broken, never a character cut).
  batch::StringSource textPieces(input, pieceSize);
  batch::InPlaceSource textWhole(input);
  batch::Source& textSource = inPlace ? static_cast<batch::Source&>(textWhole) : textPieces;
  batch::StringSink text;
  struct : batch::Reporter {
    void Diagnose(const batch::Diagnostic& d) override { Require(d.Line != 0); }
  } textReporter;
  const batch::LineCounts textCounts = batch::RewriteLines(
      textSource, text,
      {.Format = format == batch::Format::Json ? batch::Format::National : format,
       .Text = true,
       .Threads = threads,
       .MaxLineBytes = maxLineBytes,
       .ChunkBytes = chunkBytes},
      textReporter);
  Require(textCounts.Lines == lines && textCounts.Bytes == input.size());
  Require(!batch::IsValidUtf8(input) || batch::IsValidUtf8(text.Bytes()));
  return 0;
}
