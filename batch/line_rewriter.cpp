#include "batch/line_rewriter.h"

#include <algorithm>
#include <array>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "batch/fast_path.h"
#include "batch/json_texts.h"
#include "batch/mail_text.h"
#include "batch/pipeline.h"
#include "renumbering/value_reader.h"

namespace batch {

namespace {

using renumbering::Outcome;
using renumbering::ReadFailure;
using renumbering::WholeConversion;

// Input is cut into chunks of whole lines of about this size; a worker
// converts one chunk at a time.
constexpr std::size_t kChunkBytes = 256 << 10;
// JSON grows a line about thirty times: smaller chunks keep memory bounded.
constexpr std::size_t kJsonChunkBytes = 64 << 10;

// The line's ending: "\n", "\r\n", or at the end of input none or a lone "\r".
std::size_t EndingLength(std::string_view line) {
  if (line.ends_with("\r\n")) return 2;
  if (line.ends_with('\n') || line.ends_with('\r')) return 1;
  return 0;
}

// A chunk's forms of the line path's diagnostics by outcome and detail (a
// failure, or an ambiguous number's kind of today), asked as they come.
constexpr std::size_t kFailures = 16;
static_assert(static_cast<std::size_t>(ReadFailure::MissingLeadingZero) < kFailures);  // the last
static_assert(static_cast<std::size_t>(renumbering::NumberType::Pager) < kFailures);   // the last
constexpr std::uint32_t kUnasked = HeldDiagnostics::kNoForm - 1;
using FormTable = std::array<std::array<std::uint32_t, kFailures>, renumbering::kOutcomeCount>;

// A listed line's place in its outcome's row of a FormTable.
std::size_t DetailOf(const renumbering::FastPrefixEntry::Listing& listing) {
  return listing.Verdict == Outcome::Ambiguous ? static_cast<std::size_t>(listing.TodaysType)
                                               : static_cast<std::size_t>(listing.Failure);
}

// The diagnostics of the lines listed from `from` on, while their forms are
// asked and short: each written where the one before ended, in a loop of its
// own, which the rest of Convert leaves the registers to. Returns where it
// stopped; adds the lines warned of to notValidToday.
[[gnu::noinline]] std::size_t PutShortRun(HeldDiagnostics& diagnostics, const FormTable& forms,
                                          const FastUnknown* listed, std::size_t from,
                                          std::size_t count, const char* bytes,
                                          std::uint64_t firstLine, std::uint64_t& notValidToday) {
  const HeldDiagnostics::ShortForms shortForms = diagnostics.Short();
  char* out = diagnostics.ShortRoom(count - from);
  RisingDecimal lines;
  std::uint64_t warned = 0;
  std::size_t i = from;
  for (; i < count; ++i) {
    const FastUnknown at = listed[i];
    const std::uint32_t form =
        forms[static_cast<std::size_t>(at.Listing.Verdict)][DetailOf(at.Listing)];
    if (!shortForms.IsShort(form)) break;
    warned += at.Listing.Verdict == Outcome::Converted ? 1 : 0;
    // The text lies in the chunk's bytes, which have padding after them.
    out = shortForms.Put(out, form, lines, firstLine + at.Line, bytes + at.Offset, at.Length);
  }
  diagnostics.ShortDone(out);
  notValidToday += warned;
  return i;
}

std::string JsonLine(std::string_view text, const WholeConversion& conversion,
                     std::string_view reason, bool truncated) {
  using Json = nlohmann::ordered_json;
  Json object = {{"input", std::string(text)}};
  if (truncated) object["truncated"] = true;
  object["outcome"] = std::string(renumbering::OutcomeName(conversion.Outcome));
  // A converted number is warned of where it is none of today's plan.
  if (reason.empty()) reason = renumbering::ReportedReason(conversion);
  if (!reason.empty()) object["reason"] = std::string(reason);
  const bool number = renumbering::HasNewNumber(conversion.Outcome);
  if (number) {
    renumbering::NumberText buffer;
    object["national"] = std::string(renumbering::FormatNational(conversion.NewNumber, buffer));
    object["e164"] = std::string(renumbering::FormatE164(conversion.NewNumber, buffer));
    if (renumbering::NotValidToday(conversion)) object["valid_today"] = false;
  }
  if (number || conversion.Outcome == Outcome::Unknown) {
    AddConversionTexts(object, renumbering::ConvertNumber(conversion.OldNumber.Prefix(),
                                                          conversion.OldNumber.Local()));
  }
  // The input is echoed: bytes that are not UTF-8 become U+FFFD.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

WholeConversion TooLong() {
  WholeConversion conversion;
  conversion.Outcome = Outcome::Unreadable;
  return conversion;
}

// Writes the output of one converted line, or the line itself.
class LineWriter {
 public:
  LineWriter(Format format, std::string& out) : format_(format), out_(out) {}

  void Converted(const WholeConversion& conversion, std::string_view text,
                 std::string_view ending) {
    if (format_ == Format::Json) return Json(text, conversion, {}, ending);
    renumbering::NumberText buffer;
    Append(renumbering::FormatNumber(conversion, format_ == Format::E164, buffer));
    Append(ending);
  }
  void Unchanged(std::string_view line) { Append(line); }
  void Json(std::string_view text, const WholeConversion& conversion, std::string_view reason,
            std::string_view ending, bool truncated = false) {
    out_.append(JsonLine(text, conversion, reason, truncated));
    Append(ending);
  }

 private:
  void Append(std::string_view bytes) { out_.append(bytes); }
  Format format_;
  std::string& out_;
};

// What one line was.
struct LineVerdict {
  WholeConversion Conversion;
  bool TooLong = false;
  bool Blank() const { return Conversion.Failure == ReadFailure::Empty; }
  bool Failed() const { return !Blank() && renumbering::IsReported(Conversion.Outcome); }
  // Left as it is, but not reported: a number of another country.
  bool Kept() const { return Conversion.Outcome == Outcome::Foreign; }
  // Converted, with a warning.
  bool Warned() const { return renumbering::NotValidToday(Conversion); }
  std::string_view Reason() const {
    return TooLong ? kReasonLineTooLong : renumbering::ReportedReason(Conversion);
  }
};

// Converts one line (text and its ending) and writes what comes out of it.
// read: the conversion where the fast path read the line already.
LineVerdict WriteLine(std::string_view text, std::string_view ending, Format format,
                      std::size_t maxLineBytes, const renumbering::ReadOptions& options,
                      std::string& out, const std::optional<WholeConversion>& read) {
  LineVerdict verdict;
  verdict.TooLong = text.size() > maxLineBytes;
  verdict.Conversion = verdict.TooLong ? TooLong()
                       : read          ? *read
                                       : renumbering::ConvertValue(text, options);
  LineWriter writer(format, out);
  if (verdict.Blank() || ((verdict.Failed() || verdict.Kept()) && format != Format::Json)) {
    writer.Unchanged(text);
    writer.Unchanged(ending);
  } else if (verdict.Failed() || verdict.Kept()) {
    const bool truncated = verdict.TooLong && text.size() > kMaxQuotedBytes;
    writer.Json(text.substr(0, truncated ? kMaxQuotedBytes : text.size()), verdict.Conversion,
                verdict.Reason(), ending, truncated);
  } else {
    writer.Converted(verdict.Conversion, text, ending);
  }
  return verdict;
}

// A line of running text with its old numbers replaced, appended to out;
// counts each number found and reports those that fail.
template <typename Report>
void WriteTextLine(std::string_view text, Format format, const renumbering::ReadOptions& options,
                   TextEncoding encoding, std::string& out, LineCounts& counts, Report&& report) {
  renumbering::NumberFinder finder(text, renumbering::FindMode::Text, options, encoding);
  renumbering::FoundNumber found;
  std::size_t copied = 0;
  while (finder.Next(found)) {
    const WholeConversion& conversion = found.Conversion;
    counts.Add(conversion);
    if (!renumbering::ReportedReason(conversion).empty()) report(found);
    if (conversion.Outcome != Outcome::Converted) continue;
    renumbering::NumberText buffer;
    out.append(text.substr(copied, found.Begin - copied));
    // A tel: link stays a link: "tel:+421376320001", "tel:037-6320001".
    out.append(renumbering::FormatFound(conversion, format == Format::E164, text, found.Begin,
                                        text.substr(found.Begin, found.End - found.Begin), buffer));
    copied = found.End;
  }
  out.append(text.substr(copied));
}

// The line stream's part: chunks end at a line's end, and convert on their
// own. In running text (text) every number of a line is found and counted.
class LineFormat : public ChunkFormat {
 public:
  LineFormat(Format format, std::size_t maxLineBytes, const renumbering::ReadOptions& read,
             bool text, TextEncoding encoding, bool mail)
      : format_(format),
        maxLineBytes_(maxLineBytes),
        read_(read),
        text_(text),
        encoding_(encoding),
        mail_(mail) {}

  std::size_t LastCut(std::string_view data, std::size_t searchedTo,
                      std::optional<std::uint64_t>& /*newlines*/) const override {
    return AfterLastNewline(data, searchedTo);
  }
  // A mail is read in order: which lines are of a quoted-printable body
  // depends on the lines before.
  bool Parallel() const override { return !mail_; }
  void Convert(Chunk& chunk) const override;
  bool CountsLines() const override { return true; }
  void Write(Chunk& chunk, Sink& sink, Reporter& reporter, LineCounts& totals) override;

 private:
  void StartLongLine(std::string_view piece, Sink& sink, Reporter& reporter, LineCounts& totals);
  void EndLongLine(std::string_view piece, Sink& sink, LineCounts& totals);

  Format format_;
  std::size_t maxLineBytes_;
  renumbering::ReadOptions read_;
  bool text_;
  TextEncoding encoding_;           // of running text
  bool mail_;                       // running text that begins with mail headers
  mutable MailReader mailReader_;   // of a mail, whose chunks come one after the other
  bool lastByteWasReturn_ = false;  // of the long line's pieces so far
};

void LineFormat::Convert(Chunk& chunk) const {
  const std::string_view input = chunk.Bytes;
  ByteBuffer& output = chunk.Output;
  // Converted lines grow by at most the lead digits and "+421": twice the
  // input is room for every line of five bytes or more; Append grows it for
  // the rest.
  output.EnsureRoom(format_ == Format::Json ? input.size() * 8 : input.size() * 2 + 64);
  std::array<FastUnknown, 256> unknown;
  // Room for a diagnostic every few lines, and for the room a last run asks
  // ahead: reserved, it costs no memory until written, where a buffer grown
  // by copying costs fresh pages each time, and the workers stall on one
  // another's page faults.
  chunk.Diagnostics.ReserveText(input.size() * 4 + HeldDiagnostics::ShortRoomFor(unknown.size()));
  const bool fast = format_ != Format::Json && !text_ && maxLineBytes_ >= kMaxFastLine;
  const bool e164 = format_ == Format::E164;
  std::string slow;
  FormTable forms;
  for (auto& byFailure : forms) byFailure.fill(kUnasked);
  LineCounts& counts = chunk.Counts;
  std::size_t start = 0;
  std::uint64_t line = chunk.FirstLine;
  while (start < input.size()) {
    if (fast) {
      // The common form first, a run of lines at a time.
      output.EnsureRoom(2 * kFastLineRoom);
      const std::string_view bytes = input.substr(start);
      const FastRun run = TryFastLines(bytes, e164, output.Data() + output.Size(),
                                       output.Capacity() - output.Size(), unknown.data(),
                                       unknown.size(), read_.DecidesAmbiguous());
      output.Resize(output.Size() + run.Written);
      for (std::size_t i = 0; i < run.ByOutcome.size(); ++i) {
        counts[static_cast<Outcome>(i)] += run.ByOutcome[i];
      }
      // The lines that do not convert it passed on, in order, and those
      // converted with a warning: digits and a blank, of a few reasons,
      // their diagnostics written in runs where their forms are short.
      for (std::size_t i = 0; i < run.Listed;) {
        i = PutShortRun(chunk.Diagnostics, forms, unknown.data(), i, run.Listed, bytes.data(),
                        line + 1, counts.NotValidToday);
        if (i == run.Listed) break;
        const FastUnknown& at = unknown[i];
        const auto& listing = at.Listing;
        const bool warned = listing.Verdict == Outcome::Converted;
        const bool ambiguous = listing.Verdict == Outcome::Ambiguous;
        const auto reason = [&listing, warned, ambiguous] {
          return warned      ? renumbering::kReasonNotValidToday
                 : ambiguous ? renumbering::AmbiguousReason(listing.TodaysType)
                             : renumbering::ReasonOf(listing.Verdict, listing.Failure);
        };
        std::uint32_t& form = forms[static_cast<std::size_t>(listing.Verdict)][DetailOf(listing)];
        if (form == kUnasked) {
          form = chunk.Diagnostics.FormFor(reason());
          if (chunk.Diagnostics.Short().IsShort(form)) continue;  // the run's
        }
        ++i;
        counts.NotValidToday += warned ? 1 : 0;
        const std::uint64_t number = line + at.Line + 1;
        const std::string_view text(bytes.data() + at.Offset, at.Length);
        if (form == HeldDiagnostics::kNoForm) {
          chunk.Diagnostics.Diagnose(QuotingDiagnostic(number, listing.Verdict, reason(), text));
        } else {
          chunk.Diagnostics.DiagnoseInForm(form, number, text, true);
        }
      }
      counts.Lines += run.Lines;
      line += run.Lines;
      start += run.Consumed;
      if (run.Lines != 0) counts.EndsWithoutNewline = input[start - 1] != '\n';
      if (start == input.size()) break;
      // Stopped for room, or at a line it does not decide.
      if (output.Capacity() - output.Size() < 2 * kFastLineRoom || run.Listed == unknown.size()) {
        continue;
      }
    }
    ++line;
    ++counts.Lines;
    // A line the run stopped at: an unknown prefix in the form comes back
    // read, for the writer below.
    std::optional<WholeConversion> read;
    if (fast) {
      WholeConversion unknown;
      const FastLine fastLine =
          TryFastLine(input.substr(start), e164, output.Data() + output.Size(), &unknown,
                      read_.DecidesAmbiguous());
      if (fastLine.Consumed != 0) read = unknown;
    }
    const std::size_t newline = input.find('\n', start);
    const std::size_t end = newline == input.npos ? input.size() : newline + 1;
    const std::string_view whole = input.substr(start, end - start);
    const std::string_view text = whole.substr(0, whole.size() - EndingLength(whole));
    const std::string_view ending = whole.substr(text.size());
    counts.EndsWithoutNewline = newline == input.npos;
    slow.clear();
    if (text_) {
      const bool quotedPrintable = mail_ && mailReader_.InQuotedPrintable(text);
      if (text.size() > maxLineBytes_) {
        ++counts[Outcome::Unreadable];
        Diagnostic diagnostic =
            QuotingDiagnostic(line, Outcome::Unreadable, kReasonLineTooLong, text);
        diagnostic.Encoding = encoding_;
        chunk.Diagnostics.Diagnose(diagnostic);
        slow.append(text);
      } else {
        WriteTextLine(text, format_, read_, encoding_, slow, counts,
                      [&](const renumbering::FoundNumber& found) {
                        const WholeConversion& conversion = found.Conversion;
                        Diagnostic diagnostic = QuotingDiagnostic(
                            line, conversion.Outcome, renumbering::ReportedReason(conversion),
                            text.substr(found.Begin, found.End - found.Begin));
                        diagnostic.Encoding = encoding_;
                        chunk.Diagnostics.Diagnose(diagnostic);
                      });
        // A quoted-printable line a number made too long is broken again.
        if (quotedPrintable && slow.size() > kMaxQuotedPrintableLine && slow != text) {
          const std::string line = std::move(slow);
          slow.clear();
          BreakQuotedPrintable(line, ending, slow);
        }
      }
      slow.append(ending);
      output.Append(slow);
      start = end;
      continue;
    }
    const LineVerdict verdict = WriteLine(text, ending, format_, maxLineBytes_, read_, slow, read);
    output.Append(slow);
    if (verdict.Blank()) {
      ++counts.Blank;
    } else {
      counts.Add(verdict.Conversion);
    }
    if (verdict.Failed() || verdict.Warned()) {
      chunk.Diagnostics.Diagnose(
          QuotingDiagnostic(line, verdict.Conversion.Outcome, verdict.Reason(), text));
    }
    start = end;
  }
}

void LineFormat::Write(Chunk& chunk, Sink& sink, Reporter& reporter, LineCounts& totals) {
  const std::string_view input = chunk.Bytes;
  switch (chunk.Part) {
    case Chunk::Kind::Records:
      sink.Write(chunk.Output.View());
      chunk.Diagnostics.ReplayTo(reporter);
      totals += chunk.Counts;
      break;
    case Chunk::Kind::LongStart:
      StartLongLine(input, sink, reporter, totals);
      break;
    case Chunk::Kind::LongPiece:
    case Chunk::Kind::InOrder:
      if (format_ != Format::Json) sink.Write(input);
      break;
    case Chunk::Kind::LongEnd:
      if (format_ != Format::Json) sink.Write(input);
      EndLongLine(input, sink, totals);
      break;
    case Chunk::Kind::CutShort:
      // Passed on as it was, but it is no line: JSON, a line an object,
      // has no place for it.
      if (format_ != Format::Json) sink.Write(input);
      totals.EndsWithoutNewline = format_ != Format::Json;
      break;
  }
  if (chunk.Part != Chunk::Kind::Records && !input.empty()) {
    lastByteWasReturn_ = input.back() == '\r';
  }
}

void LineFormat::StartLongLine(std::string_view piece, Sink& sink, Reporter& reporter,
                               LineCounts& totals) {
  ++totals.Lines;
  ++totals[Outcome::Unreadable];
  Diagnostic diagnostic =
      QuotingDiagnostic(totals.Lines, Outcome::Unreadable, kReasonLineTooLong, piece);
  diagnostic.Truncated = true;  // the piece is only the start of the line
  reporter.Diagnose(diagnostic);
  if (format_ == Format::Json) {
    sink.Write(JsonLine(diagnostic.Text, TooLong(), kReasonLineTooLong, true));
  } else {
    sink.Write(piece);
  }
}

void LineFormat::EndLongLine(std::string_view piece, Sink& sink, LineCounts& totals) {
  const bool newline = piece.ends_with('\n');
  totals.EndsWithoutNewline = !newline;
  if (format_ != Format::Json) return;
  // The line's ending after its object; its "\r" may have come in the piece before.
  const std::string_view beforeNewline = newline ? piece.substr(0, piece.size() - 1) : piece;
  const bool endsInReturn =
      beforeNewline.empty() ? lastByteWasReturn_ : beforeNewline.back() == '\r';
  if (endsInReturn) sink.Write("\r");
  if (newline) sink.Write("\n");
}

}  // namespace

std::string Filled(std::string_view form, const std::vector<std::string>& values) {
  std::string text;
  std::size_t value = 0;
  while (!form.empty()) {
    const std::size_t at = form.find("{}");
    text.append(form.substr(0, at));
    if (at == std::string_view::npos) break;
    if (value < values.size()) text.append(values[value++]);
    form.remove_prefix(at + 2);
  }
  return text;
}

std::string Written(const MessageForm& message, std::string_view form) {
  std::string text = message.Where;
  if (!text.empty()) text += ": ";
  text += Filled(form, message.Values);
  return text;
}

MessageForm About(std::string_view where, MessageForm message) {
  message.Where =
      message.Where.empty() ? std::string(where) : std::string(where) + ": " + message.Where;
  return message;
}

LineCounts& LineCounts::operator+=(const LineCounts& other) {
  for (std::size_t i = 0; i < ByOutcome.size(); ++i) ByOutcome[i] += other.ByOutcome[i];
  Blank += other.Blank;
  NotValidToday += other.NotValidToday;
  Lines += other.Lines;
  Bytes += other.Bytes;
  if (other.Lines != 0) EndsWithoutNewline = other.EndsWithoutNewline;
  return *this;
}

LineCounts RewriteLines(Source& input, Sink& output, const LineOptions& options,
                        Reporter& reporter) {
  PipelineOptions pipeline;
  pipeline.Threads = ThreadsFor(options.Threads);
  pipeline.ChunkBytes = options.ChunkBytes != 0          ? options.ChunkBytes
                        : options.Format == Format::Json ? kJsonChunkBytes
                                                         : kChunkBytes;
  // Held until longer than the bound and than a diagnostic quotes, a "\r" of
  // its ending aside.
  pipeline.MaxRecordBytes = std::max(options.MaxLineBytes, kMaxQuotedBytes) + 1;
  pipeline.CountLines = true;
  pipeline.Formatter = reporter.FormatsOnWorkers() ? &reporter : nullptr;
  // Running text is judged from its first bytes, as a CSV file is, and a
  // mail told by its headers; the lines of numbers need neither.
  std::string sample;
  std::exception_ptr failure;
  bool whole = false;
  if (options.Text) {
    try {
      std::vector<char> buffer(kEncodingSampleBytes);
      while (sample.size() < kEncodingSampleBytes) {
        const std::size_t got = input.Read(
            buffer.data(), std::min(buffer.size(), kEncodingSampleBytes - sample.size()));
        if (got == 0) {
          whole = true;
          break;
        }
        sample.append(buffer.data(), got);
      }
    } catch (...) {
      failure = std::current_exception();  // thrown when the engine reads on
    }
  }
  FailingAgain rest(failure, input);
  const TextEncoding encoding = options.Encoding.value_or(JudgeEncoding(sample, whole));
  LineFormat format(options.Format, options.MaxLineBytes, options.Read, options.Text, encoding,
                    options.Text && BeginsWithMailHeaders(sample));
  return RunPipeline(rest, sample, output, reporter, format, pipeline);
}

renumbering::WholeConversion RewriteLine(std::string_view text, Format format, std::string& out,
                                         std::size_t maxLineBytes,
                                         const renumbering::ReadOptions& read) {
  return WriteLine(text, {}, format, maxLineBytes, read, out, std::nullopt).Conversion;
}

}  // namespace batch
