// prevod with no operand, "-" or --input FILE...: streams of numbers, one a
// line.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>

#include "fd_stream.h"
#include "messages.h"
#include "modes.h"

namespace prevod {

namespace {

using Clock = std::chrono::steady_clock;

// A run this long shows its progress on a terminal, renewed this often.
constexpr auto kProgressAfter = std::chrono::seconds(1);
constexpr auto kProgressEvery = std::chrono::milliseconds(250);
// Diagnostics are written to standard error in pieces of about this size.
constexpr std::size_t kDiagnosticsBuffer = 64 << 10;
// Erases the progress line.
constexpr std::string_view kClearLine = "\r\x1b[K";

// Per-line diagnostics, the progress line and the summary on standard error.
// Input text is made printable: no byte of the input reaches a terminal as a
// control.
class StreamReporter : public batch::Reporter {
 public:
  explicit StreamReporter(const Streams& streams) : streams_(streams), start_(Clock::now()) {}

  void StartInput(std::string_view name) { name_ = PrintableText(name); }

  void Diagnose(const batch::Diagnostic& d) override {
    Format(d, pending_);
    if (pending_.size() >= kDiagnosticsBuffer) Flush();
  }

  // "prevod: NAME:LINE: REASON: "TEXT"", on whichever thread.
  bool FormatsOnWorkers() const override { return true; }
  void Format(const batch::Diagnostic& d, std::string& out) const override {
    out += "prevod: ";
    out += name_;
    out += ':';
    char number[24];
    out.append(number, std::to_chars(number, number + sizeof number, d.line).ptr);
    out += ": ";
    out += d.reason;
    out += ": \"";
    AppendPrintableText(out, d.text);
    if (d.truncated) out += messages::kTruncated;
    out += "\"\n";
  }
  void WriteFormatted(std::string_view text) override {
    if (text.size() >= kDiagnosticsBuffer) {
      Flush();
      streams_.err.write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
    pending_ += text;
    if (pending_.size() >= kDiagnosticsBuffer) Flush();
  }

  void Progress(std::uint64_t bytesDone, std::uint64_t linesDone) override {
    Flush();
    if (!streams_.errIsTerminal) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kProgressAfter || now - lastProgress_ < kProgressEvery) return;
    lastProgress_ = now;
    char line[96];
    std::snprintf(line, sizeof line, "prevod: %s %llu lines, %.1f MB", name_.c_str(),
                  static_cast<unsigned long long>(done_.lines + linesDone),
                  static_cast<double>(done_.bytes + bytesDone) / 1e6);
    streams_.err << kClearLine << line << std::flush;
    progressShown_ = true;
  }

  void EndInput(const batch::LineCounts& counts) {
    Flush();
    done_ += counts;
  }

  void Summary() {
    Flush();
    using renumbering::Outcome;
    std::string summary =
        "prevod: " + std::to_string(done_.lines) + " " + std::string(messages::kLines) + ":";
    const char* separator = " ";
    for (const Outcome outcome : {Outcome::Converted, Outcome::AlreadyNew, Outcome::Mobile,
                                  Outcome::Unknown, Outcome::Unreadable}) {
      summary += separator + std::to_string(done_[outcome]) + " " +
                 std::string(renumbering::OutcomeName(outcome));
      separator = ", ";
    }
    summary += ", " + std::to_string(done_.blank) + " " + std::string(messages::kBlank) + "\n";
    streams_.err << summary << std::flush;
  }

  void Complain(std::string_view message) {
    Flush();
    prevod::Complain(streams_, message);
  }

  const batch::LineCounts& Done() const { return done_; }

 private:
  void Flush() {
    if (pending_.empty() && !progressShown_) return;
    if (progressShown_) streams_.err << kClearLine;
    progressShown_ = false;
    streams_.err << pending_ << std::flush;
    pending_.clear();
  }

  const Streams& streams_;
  std::string name_;
  std::string pending_;
  batch::LineCounts done_;
  Clock::time_point start_;
  Clock::time_point lastProgress_{};
  bool progressShown_ = false;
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
    if (counts.lines != 0) endingOwed_ = counts.endsWithoutNewline;
  }

 private:
  batch::Sink& out_;
  bool endingOwed_ = false;
};

bool IsStandardInput(std::string_view name) {
  return name == "-";
}

}  // namespace

bool TakesStream(const Options& options) {
  return options.operands.empty() || (options.operands.size() == 1 && options.operands[0] == "-");
}

std::string StreamUsageError(const Options& options) {
  if (!options.operands.empty() && !options.inputs.empty()) {
    return std::string(messages::kInputWithOperand);
  }
  return {};
}

int RunStream(const Options& options, const Streams& streams) {
  const std::vector<std::string> names =
      options.inputs.empty() ? std::vector<std::string>{"-"} : options.inputs;
  const batch::LineOptions lineOptions{.format = options.Format()};
  StreamReporter reporter(streams);
  JoiningSink out(streams.out);
  bool failed = false;
  for (const std::string& name : names) {
    const bool standardInput = IsStandardInput(name);
    reporter.StartInput(standardInput ? messages::kStandardInput : name);
    try {
      std::unique_ptr<InputFile> file;
      if (!standardInput) file = std::make_unique<InputFile>(name);
      batch::Source& source = standardInput ? streams.in : file->Source();
      const batch::LineCounts counts = batch::RewriteLines(source, out, lineOptions, reporter);
      reporter.EndInput(counts);
      out.EndInput(counts);
    } catch (const OutputError& error) {
      reporter.Complain(std::string(messages::kStandardOutput) + ": " + error.code().message());
      return kExitFailure;
    } catch (const std::system_error& error) {
      // The next input is read all the same; the exit status tells.
      reporter.Complain(PrintableText(name) + ": " + error.code().message());
      failed = true;
    }
  }
  reporter.Summary();
  if (failed) return kExitFailure;
  return reporter.Done().AllGood() ? kExitAllConverted : kExitSomeNotConverted;
}

}  // namespace prevod
