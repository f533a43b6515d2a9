// What the stream and file modes write to standard error besides their
// output: diagnostics gathered into large writes, a progress line that only a
// terminal sees, and the closing summary of counts.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "batch/line_rewriter.h"
#include "cli/prevod.h"
#include "cli/translation.h"

namespace prevod {

class TerminalReport {
 public:
  explicit TerminalReport(const Streams& streams);

  // Diagnostics wait in a buffer and go out in pieces of about 64 KiB.
  void Add(std::string_view text);
  // Pending diagnostics out, the progress line erased first.
  void Flush();

  // True when a progress line is due: standard error is a terminal, the run
  // has lasted a second and the last line is a quarter of a second old.
  bool ProgressDue();
  // Replaces the progress line, if any, by this one. Pending diagnostics go
  // first; the line stays up until it is redrawn or something else is said.
  void ShowProgress(std::string_view line);

  const Streams& streams() const { return streams_; }

 private:
  using Clock = std::chrono::steady_clock;
  const Streams& streams_;
  std::string pending_;
  Clock::time_point start_;
  Clock::time_point lastProgress_{};
  bool progressShown_ = false;
};

// "prevod: NAME:LINE: WHERE: REASON: "TEXT"" with a newline, appended to out;
// "WHERE: " only where the diagnostic has it. name is printable already.
void AppendDiagnostic(std::string& out, std::string_view name, const batch::Diagnostic& diagnostic);
// Its parts before the line ("prevod: NAME:") and after it.
void AppendDiagnosticHead(std::string& out, std::string_view name);
void AppendDiagnosticTail(std::string& out, const batch::Diagnostic& diagnostic);
// The part after the line: the reason and the place before the text
// (": WHERE: REASON: \""), and what closes the text.
void AppendDiagnosticMiddle(std::string& out, std::string_view reason, std::string_view where);
void AppendDiagnosticClose(std::string& out, bool truncated);

// The reporter of the stream and file modes: an input's diagnostics as
// "prevod: NAME:LINE: ..." lines, formatted on the workers and written through
// the report. The modes add their progress line and summary.
class NamedReporter : public batch::Reporter {
 public:
  NamedReporter(const Streams& streams, std::string shownName)
      : report_(streams), name_(std::move(shownName)) {}

  void Diagnose(const batch::Diagnostic& d) override {
    diagnostic_.clear();
    Format(d, diagnostic_);
    report_.Add(diagnostic_);
  }
  bool FormatsOnWorkers() const override { return true; }
  void Format(const batch::Diagnostic& d, std::string& out) const override {
    AppendDiagnostic(out, name_, d);
  }
  void WriteFormatted(std::string_view text) override { report_.Add(text); }
  void FormatBeforeLine(std::string& out) const override { AppendDiagnosticHead(out, name_); }
  bool FormatAroundText(std::string_view reason, std::string_view where, std::string& middle,
                        std::string& close) const override {
    AppendDiagnosticMiddle(middle, reason, where);
    AppendDiagnosticClose(close, false);
    return true;
  }

 protected:
  TerminalReport report_;
  std::string name_;  // printable already

 private:
  std::string diagnostic_;  // the one being written, its room kept
};

// "3.4 MB" for a count of bytes, appended to out.
void AppendMegabytes(std::string& out, std::uint64_t bytes);

// "prevod: HEAD7 lines: 4 converted, 1 already-new, 0 mobile, 1 unknown,
// 1 unreadable, 0 blank", with a newline, in the user's language: noun the
// total's ("{} lines"), blank the form of the blank count ("{} blank"), or
// none for nullptr. The converted that are no numbers of today's plan follow
// where there are some (", 2 not valid today").
std::string SummaryLine(std::string_view head, std::uint64_t total, const CountMessage& noun,
                        const batch::LineCounts& counts, const char* blank);

// The form of an outcome's count in a summary ("{} converted"), whose
// source is the outcome's name.
Message OutcomeCount(renumbering::Outcome outcome);

}  // namespace prevod
