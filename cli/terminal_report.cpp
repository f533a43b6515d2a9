/*
 * Words prevod's diagnostics, progress and summary, and decides when they reach standard error.
 * TerminalReport gathers small texts in pending_ and remembers in progressShown_ whether a
 * progress line stands on the terminal, so that Flush can erase it before anything else is
 * written. ShowProgress is meant to follow a true ProgressDue, and whoever writes to the stream
 * directly has to Flush first to keep the order. The Append functions build one diagnostic in a
 * fixed order: head, line number, middle, text, close.
 */
#include "cli/terminal_report.h"

#include <charconv>
#include <ostream>

#include "batch/text_encoding.h"
#include "cli/messages.h"

namespace prevod {

namespace {

// No progress in the first second, so short runs show none; after that at most four updates a
// second.
constexpr auto kProgressAfter = std::chrono::seconds(1);
constexpr auto kProgressEvery = std::chrono::milliseconds(250);
constexpr std::size_t kDiagnosticsBuffer = 64 << 10;
// Erases the progress line.
constexpr std::string_view kClearLine = "\r\x1b[K";

}  // namespace

TerminalReport::TerminalReport(const Streams& streams) : streams_(streams), start_(Clock::now()) {}

void TerminalReport::Add(std::string_view text) {
  // Large texts (a chunk's diagnostics) go out as they are, not copied.
  if (text.size() >= kDiagnosticsBuffer / 4) {
    Flush();  // what came before, and the progress line erased
    streams_.Err.write(text.data(), static_cast<std::streamsize>(text.size()));
    return;
  }
  // Flushing before the append keeps pending_ below 65536 bytes: with 60000 waiting, a text of
  // 6000 sends the 60000 out and then waits alone.
  if (pending_.size() + text.size() >= kDiagnosticsBuffer) Flush();
  pending_ += text;
}

void TerminalReport::Flush() {
  if (pending_.empty() && !progressShown_) return;
  // The progress line ends without a line break, so it must be erased before the diagnostics, or
  // the first would be written onto its end.
  if (progressShown_) streams_.Err << kClearLine;
  progressShown_ = false;
  streams_.Err << pending_ << std::flush;
  pending_.clear();
}

// A true answer also starts the next interval, so ask only when ready to show. Asked at 0.9, 1.1,
// 1.3 and 1.4 seconds, it says no, yes, no, yes.
bool TerminalReport::ProgressDue() {
  // Diagnostics are not held back for the progress line.
  if (!pending_.empty()) Flush();
  if (!streams_.ErrIsTerminal) return false;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kProgressAfter || now - lastProgress_ < kProgressEvery) return false;
  lastProgress_ = now;
  return true;
}

void TerminalReport::ShowProgress(std::string_view line) {
  if (!pending_.empty()) Flush();
  streams_.Err << kClearLine << line << std::flush;
  progressShown_ = true;
}

// Millions of bytes, not units of 1048576: 3400000 is 3.4.
void AppendMegabytes(std::string& out, std::uint64_t bytes) {
  out += WithValue(Translate(N_("{} MB")), DecimalText(static_cast<double>(bytes) / 1e6));
}

void AppendDiagnosticHead(std::string& out, std::string_view name) {
  out += "prevod: ";
  out += name;
  out += ':';
}

// Ends with an opening quote, which AppendDiagnosticClose has to match. where is filtered here,
// while name in AppendDiagnosticHead is appended as it is and must be printable already.
void AppendDiagnosticMiddle(std::string& out, std::string_view reason, std::string_view where) {
  out += ": ";
  if (!where.empty()) {
    AppendPrintableText(out, where);
    out += ": ";
  }
  out += TranslateView(reason);
  out += ": \"";
}

void AppendDiagnosticClose(std::string& out, bool truncated) {
  if (truncated) out += messages::kTruncated;
  out += "\"\n";
}

void AppendDiagnosticTail(std::string& out, const batch::Diagnostic& diagnostic) {
  AppendDiagnosticMiddle(out, diagnostic.Reason, diagnostic.Where);
  // A Windows-1250 file's text shown in UTF-8, as the terminal reads it.
  std::string decoded;
  // text may come to view decoded, which is therefore declared outside the if.
  std::string_view text = diagnostic.Text;
  if (diagnostic.Encoding == batch::TextEncoding::Windows1250) {
    decoded = batch::Windows1250ToUtf8(text);
    text = decoded;
  }
  AppendPrintableText(out, text);
  AppendDiagnosticClose(out, diagnostic.Truncated);
}

void AppendDiagnostic(std::string& out, std::string_view name,
                      const batch::Diagnostic& diagnostic) {
  AppendDiagnosticHead(out, name);
  // A 64-bit number needs at most 20 characters, so to_chars cannot run out of room and its error
  // code is not looked at.
  char number[24];
  out.append(number, std::to_chars(number, number + sizeof number, diagnostic.Line).ptr);
  AppendDiagnosticTail(out, diagnostic);
}

Message OutcomeCount(renumbering::Outcome outcome) {
  using renumbering::Outcome;
  // There is no default label, so a compiler can warn when an outcome is added; the return after
  // the switch serves values outside the enumeration.
  switch (outcome) {
    case Outcome::Converted:
      return N_("{} converted");
    case Outcome::AlreadyNew:
      return N_("{} already-new");
    case Outcome::Mobile:
      return N_("{} mobile");
    case Outcome::Unknown:
      return N_("{} unknown");
    case Outcome::Unreadable:
      return N_("{} unreadable");
    case Outcome::Ambiguous:
      return N_("{} ambiguous");
    case Outcome::Foreign:
      return N_("{} foreign");
  }
  return N_("{} unreadable");
}

std::string SummaryLine(std::string_view head, std::uint64_t total, const CountMessage& noun,
                        const batch::LineCounts& counts, const char* blank) {
  using renumbering::Outcome;
  std::string summary = "prevod: ";
  summary.append(head).append(noun.Of(total)).append(":");
  const char* separator = " ";
  // Outcomes are numbered from 0 without gaps, and their numeric order is the order in the line.
  for (std::size_t i = 0; i < renumbering::kOutcomeCount; ++i) {
    const auto outcome = static_cast<Outcome>(i);
    // A rare outcome is named only when it occurred; the others are shown even at zero.
    if (renumbering::IsRareOutcome(outcome) && counts[outcome] == 0) continue;
    summary.append(separator).append(WithValue(OutcomeCount(outcome), CountText(counts[outcome])));
    separator = ", ";
  }
  // A null blank leaves blank lines out, as for running text; otherwise they are named even when
  // there are none.
  if (blank) summary.append(", ").append(WithValue(Translate(blank), CountText(counts.Blank)));
  // Of the converted, named only where there are some.
  if (counts.NotValidToday != 0) {
    summary.append(", ").append(
        WithValue(Translate(N_("{} not valid today")), CountText(counts.NotValidToday)));
  }
  summary += '\n';
  return summary;
}

}  // namespace prevod
