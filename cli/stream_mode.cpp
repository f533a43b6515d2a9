// prevod with no operand, "-" or --input FILE...: streams of numbers, one a
// line.
#include <optional>
#include <ostream>

#include "batch/file_opening.h"
#include "cli/failure.h"
#include "cli/fd_stream.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/terminal_report.h"

namespace prevod {

namespace {

// Per-line diagnostics, the progress line and the summary on standard error.
// Input text is made printable: no byte of the input reaches a terminal as a
// control. Diagnostics read "prevod: NAME:LINE: REASON: "TEXT"".
class StreamReporter : public NamedReporter {
 public:
  StreamReporter(const Streams& streams, bool text) : NamedReporter(streams, {}), text_(text) {}

  // The name as shown: made printable already.
  void StartInput(std::string_view shownName) { name_ = shownName; }

  void Progress(std::uint64_t bytesDone, std::uint64_t linesDone) override {
    if (!report_.ProgressDue()) return;
    // "prevod: NAME 1200 lines, 3.4 MB", the name whole however long.
    std::string text = "prevod: " + name_ + " " + messages::kLines.Of(done_.Lines + linesDone);
    text += ", ";
    AppendMegabytes(text, done_.Bytes + bytesDone);
    report_.ShowProgress(text);
  }

  void EndInput(const batch::LineCounts& counts) {
    report_.Flush();
    done_ += counts;
  }

  // Running text counts its numbers: "prevod: 3 numbers: 2 converted, ...".
  void Summary() {
    report_.Flush();
    std::uint64_t numbers = 0;
    for (const std::uint64_t count : done_.ByOutcome) numbers += count;
    report_.streams().Err << (text_ ? SummaryLine({}, numbers, messages::kNumbers, done_, nullptr)
                                    : SummaryLine({}, done_.Lines, messages::kLines, done_,
                                                  messages::kBlank.Source()))
                          << std::flush;
  }

  void Flush() { report_.Flush(); }

  void Complain(std::string_view message) {
    report_.Flush();
    prevod::Complain(report_.streams(), message);
  }

  const batch::LineCounts& Done() const { return done_; }

 private:
  bool text_;
  batch::LineCounts done_;
};

// Puts a line ending between two inputs where the first ended without one,
// before the second's first byte: lines of two files never run together.
class JoiningSink : public batch::Sink {
 public:
  explicit JoiningSink(batch::Sink& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (endingOwed_) out_.Write("\n");
    endingOwed_ = false;
    out_.Write(bytes);
  }
  void EndInput(const batch::LineCounts& counts) {
    // An empty input changes nothing.
    if (counts.Bytes != 0) endingOwed_ = counts.EndsWithoutNewline;
  }

 private:
  batch::Sink& out_;
  bool endingOwed_ = false;
};

}  // namespace

bool TakesStream(const Options& options) {
  return options.Operands.empty() ||
         (options.Operands.size() == 1 && IsStandardInput(options.Operands[0]));
}

std::string StreamUsageError(const Options& options) {
  if (!options.Operands.empty() && !options.Inputs.empty()) {
    return std::string(messages::kInputWithOperand);
  }
  return {};
}

namespace {

// Each input in turn through the line stream, one summary for the inputs
// read; an input that cannot be opened or is refused is named alone, and
// where no input was read there is no summary.
// encoding: what --encoding says of running text.
int RunLines(const std::vector<std::string>& names, const batch::LineOptions& lineOptions,
             const Streams& streams,
             batch::EncodingChoice encoding = batch::EncodingChoice::Judged) {
  StreamReporter reporter(streams, lineOptions.Text);
  JoiningSink out(streams.Out);
  bool failed = false;
  bool anyRead = false;
  for (const std::string& name : names) {
    const std::string shownName = name == "-" ? std::string(messages::kStandardInput) : name;
    reporter.StartInput(PrintableText(shownName));
    // An input that cannot be read is told, and the next read all the same;
    // the exit status tells. A failed output ends the run.
    std::optional<Input> input;
    try {
      input.emplace(name, streams.In);
    } catch (const FileError&) {
      reporter.Complain(FailureMessage(shownName));
      failed = true;
      continue;
    }
    try {
      batch::LineCounts counts;
      if (lineOptions.Text) {
        // Running text is a file as a CSV file is: one that is no text is refused.
        std::optional<batch::OpenedFile> opened;
        batch::OpenRequest request;
        request.Kind = batch::FileKind::Text;
        request.Encoding = encoding;
        try {
          opened.emplace(input->Source(), request);
        } catch (const batch::FileRefused&) {
          reporter.Complain(FailureMessage(shownName));
          failed = true;
          continue;
        }
        anyRead = true;
        batch::LineOptions textOptions = lineOptions;
        textOptions.Encoding = opened->Encoding();  // none: judged from the text
        counts = batch::RewriteLines(opened->Text(), out, textOptions, reporter);
      } else {
        anyRead = true;
        counts = batch::RewriteLines(input->Source(), out, lineOptions, reporter);
      }
      reporter.EndInput(counts);
      out.EndInput(counts);
    } catch (const batch::InputFailed& failure) {
      // What was read before the failure is out and counted.
      reporter.EndInput(failure.Written());
      out.EndInput(failure.Written());
      reporter.Complain(FailureMessage(shownName));
      failed = true;
    } catch (...) {
      reporter.Flush();
      throw;
    }
  }
  if (anyRead) reporter.Summary();
  if (failed) return kExitFailure;
  return reporter.Done().AllGood() ? kExitAllConverted : kExitSomeNotConverted;
}

}  // namespace

int RunStream(const Options& options, const Streams& streams) {
  const std::vector<std::string> names =
      options.Inputs.empty() ? std::vector<std::string>{"-"} : options.Inputs;
  return RunLines(names, {.Format = options.Format(), .Read = options.Read()}, streams);
}

bool TakesText(const Options& options) {
  return options.Text;
}

std::string TextUsageError(const Options& options) {
  if (options.Json) return std::string(messages::kTextAndJson);
  if (!options.Inputs.empty() || options.Table || !options.Files.CsvFiles.empty() ||
      !options.Files.VcardFiles.empty() || !options.Files.XlsxFiles.empty() ||
      !options.Files.OdsFiles.empty()) {
    return std::string(messages::kTextAlone);
  }
  // UTF-16 text would come out as UTF-8.
  const std::optional<batch::EncodingChoice> encoding =
      batch::ReadEncodingChoice(options.Files.Encoding);
  if (!encoding || *encoding == batch::EncodingChoice::Utf16) {
    return std::string(messages::kTextEncoding);
  }
  return {};
}

// prevod --text FILE...: running text, a file after another, "-" or none
// for standard input.
int RunText(const Options& options, const Streams& streams) {
  const std::vector<std::string> names =
      options.Operands.empty() ? std::vector<std::string>{"-"} : options.Operands;
  return RunLines(
      names,
      {.Format = options.Format(),
       .Read = options.Read(),
       .Text = true,
       .MaxLineBytes = batch::kMaxTextLineBytes},
      streams,
      batch::ReadEncodingChoice(options.Files.Encoding).value_or(batch::EncodingChoice::Judged));
}

}  // namespace prevod
