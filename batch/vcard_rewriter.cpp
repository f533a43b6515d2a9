#include "batch/vcard_rewriter.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "batch/pipeline.h"
#include "renumbering/message_mark.h"
#include "renumbering/value_reader.h"

namespace batch {

namespace {

using renumbering::Outcome;

constexpr std::size_t kChunkBytes = 1 << 16;
constexpr std::string_view kTelProperty = "TEL";
constexpr std::string_view kReasonTooLong = N_("property too long");
constexpr std::string_view kReasonQuotedPrintable = N_("quoted-printable value");

// A line that begins with one of these goes on the line before it.
bool IsFoldingBlank(char c) {
  return c == ' ' || c == '\t';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, word.size()), word)) return true;
  }
  return false;
}

// A property marked as a cell phone's: TYPE=CELL (3.0, 4.0; among other
// types, quoted or not) or a bare CELL parameter (2.1). head is the property
// up to its value's colon.
bool MarkedCell(std::string_view head) {
  if (!head.empty() && head.back() == ':') head.remove_suffix(1);
  std::size_t semicolon = head.find(';');
  while (semicolon != std::string_view::npos) {
    head.remove_prefix(semicolon + 1);
    semicolon = head.find(';');
    std::string_view parameter = head.substr(0, semicolon);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) {
      if (EqualsIgnoringCase(parameter, "CELL")) return true;
      continue;
    }
    if (!EqualsIgnoringCase(parameter.substr(0, equals), "TYPE")) continue;
    parameter.remove_prefix(equals + 1);
    while (!parameter.empty()) {
      const std::size_t comma = parameter.find(',');
      std::string_view type = parameter.substr(0, comma);
      if (type.starts_with('"')) type.remove_prefix(1);
      if (type.ends_with('"')) type.remove_suffix(1);
      if (EqualsIgnoringCase(type, "CELL")) return true;
      if (comma == std::string_view::npos) break;
      parameter.remove_prefix(comma + 1);
    }
  }
  return false;
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Where the property's name and parameters end: the first colon outside
// double quotes (4.0 quotes parameter values that hold one).
std::size_t FindValueColon(std::string_view content) {
  bool quoted = false;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '"') quoted = !quoted;
    if (!quoted && content[i] == ':') return i;
  }
  return std::string_view::npos;
}

// "item1.TEL" of "item1.TEL;TYPE=HOME:...".
std::string_view PropertyName(std::string_view content) {
  const std::size_t end = content.find_first_of(";:");
  return content.substr(0, end);
}

bool IsTel(std::string_view groupAndName) {
  const std::size_t dot = groupAndName.rfind('.');
  return EqualsIgnoringCase(
      dot == std::string_view::npos ? groupAndName : groupAndName.substr(dot + 1), kTelProperty);
}

// A TEL property held whole while it is read: its physical lines, joined.
struct HeldProperty {
  std::string Bytes;                // as read
  std::vector<std::size_t> Starts;  // where each physical line starts in bytes
  std::vector<bool> SoftBreaks;     // the line continues a quoted-printable "=" line end
  std::uint64_t Line = 0;
  std::string Name;
};

// The unfolded line and where its folds were.
struct Unfolded {
  std::string Content;
  std::vector<std::size_t> Cuts;     // offsets in content where a fold was
  std::vector<char> FoldCharacters;  // the blank each continuation line began with, or none
  std::vector<std::string_view> Endings;
};

Unfolded Unfold(const HeldProperty& property) {
  Unfolded unfolded;
  const std::string_view bytes = property.Bytes;
  for (std::size_t i = 0; i < property.Starts.size(); ++i) {
    const std::size_t start = property.Starts[i];
    const std::size_t end = i + 1 < property.Starts.size() ? property.Starts[i + 1] : bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    std::string_view content = WithoutLineEnd(line);
    unfolded.Endings.push_back(line.substr(content.size()));
    if (i > 0) {
      unfolded.Cuts.push_back(unfolded.Content.size());
      const bool folded = !property.SoftBreaks[i] && !content.empty();
      unfolded.FoldCharacters.push_back(folded ? content.front() : '\0');
      if (folded) content.remove_prefix(1);
    }
    unfolded.Content.append(content);
  }
  return unfolded;
}

// A fold at cut of content, moved back to the start of the character it
// falls in, and in a quoted-printable value to the start of the "=XX" escape.
std::size_t FoldBetweenCharacters(std::string_view content, std::size_t cut, bool quotedPrintable) {
  while (cut > 0 && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) --cut;
  if (quotedPrintable && cut >= 1 && content[cut - 1] == '=') {
    --cut;
  } else if (quotedPrintable && cut >= 2 && content[cut - 2] == '=') {
    cut -= 2;
  }
  return cut;
}

// The new content folded at the old places, each between characters; folds
// that fall at or past its end, or on the fold before, are dropped, and the
// last line takes the rest.
std::string Refold(std::string_view content, const Unfolded& old, bool quotedPrintable) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t line = 0; line < old.Cuts.size() && old.Cuts[line] < content.size(); ++line) {
    const std::size_t cut = FoldBetweenCharacters(content, old.Cuts[line], quotedPrintable);
    if (cut <= from) continue;
    out.append(content.substr(from, cut - from));
    out.append(old.Endings[line]);
    if (old.FoldCharacters[line] != '\0') out.push_back(old.FoldCharacters[line]);
    from = cut;
  }
  out.append(content.substr(from));
  out.append(old.Endings.back());
  return out;
}

class VcardMachine {
 public:
  VcardMachine(Sink& sink, Reporter& reporter, const VcardOptions& options, TextEncoding encoding)
      : sink_(sink),
        reporter_(reporter),
        format_(options.Format),
        read_(options.Read),
        encoding_(encoding) {}

  // A whole physical line, its ending included (none for a last line).
  void Line(std::string_view line);
  // The start of a line longer than kMaxPropertyBytes; its other pieces
  // follow. lineEnds: the piece holds the line's end.
  void LongLineStart(std::string_view piece, bool lineEnds);
  void LongLinePiece(std::string_view piece, bool lineEnds) {
    sink_.Write(piece);
    EndOfLongPiece(piece, lineEnds);
  }
  void Finish() { FinishHeld(); }
  VcardResult& Result() { return result_; }

 private:
  bool IsContinuation(std::string_view line) const {
    return softBreak_ || (!line.empty() && IsFoldingBlank(line.front()));
  }
  void StartProperty(std::string_view line);
  // A quoted-printable line that ends with "=" goes on in the next line.
  // The line's last bytes are kept across pieces: "=", "\r" and "\n" may come
  // in three.
  void EndOfLongPiece(std::string_view piece, bool lineEnds) {
    longLineTail_.append(piece.substr(piece.size() - std::min<std::size_t>(piece.size(), 3)));
    longLineTail_.erase(0, longLineTail_.size() - std::min<std::size_t>(longLineTail_.size(), 3));
    if (lineEnds) softBreak_ = quotedPrintable_ && WithoutLineEnd(longLineTail_).ends_with('=');
  }
  void FinishHeld();
  void PassHeld(std::string_view reason);
  void Convert(const HeldProperty& property);
  std::string RewriteValue(std::string_view value, std::string_view head,
                           const HeldProperty& property, bool& changed);
  void Report(const HeldProperty& property, Outcome outcome, std::string_view reason,
              std::string_view text);
  // Counts the outcome and reports an unknown or unreadable number; true
  // where the value converted.
  bool Counted(const HeldProperty& property, const renumbering::WholeConversion& conversion,
               std::string_view text);

  Sink& sink_;
  Reporter& reporter_;
  Format format_;
  renumbering::ReadOptions read_;
  TextEncoding encoding_;
  std::uint64_t line_ = 0;
  bool holding_ = false;
  // The property is quoted-printable and its last line ended with "=": the
  // next line continues it whatever it starts with.
  bool quotedPrintable_ = false;
  bool softBreak_ = false;
  std::string longLineTail_;
  HeldProperty held_;
  VcardResult result_;
};

void VcardMachine::Line(std::string_view line) {
  ++line_;
  ++result_.Counts.Lines;
  if (IsContinuation(line)) {
    const bool softBreak = softBreak_;
    softBreak_ = quotedPrintable_ && WithoutLineEnd(line).ends_with('=');
    if (!holding_) {
      sink_.Write(line);
      return;
    }
    held_.SoftBreaks.push_back(softBreak);
    held_.Starts.push_back(held_.Bytes.size());
    held_.Bytes.append(line);
    if (held_.Bytes.size() > kMaxPropertyBytes) PassHeld(kReasonTooLong);
    return;
  }
  FinishHeld();
  StartProperty(line);
}

void VcardMachine::StartProperty(std::string_view line) {
  const std::string_view content = WithoutLineEnd(line);
  const std::string_view name = PropertyName(content);
  const std::string_view head = content.substr(0, FindValueColon(content));
  quotedPrintable_ = ContainsIgnoringCase(head, "QUOTED-PRINTABLE");
  softBreak_ = quotedPrintable_ && content.ends_with('=');
  if (!IsTel(name)) {
    sink_.Write(line);
    return;
  }
  holding_ = true;
  held_.Bytes.assign(line);
  held_.Starts.assign(1, 0);
  held_.SoftBreaks.assign(1, false);
  held_.Line = line_;
  held_.Name.assign(name);
}

void VcardMachine::LongLineStart(std::string_view piece, bool lineEnds) {
  ++line_;
  ++result_.Counts.Lines;
  longLineTail_.clear();
  if (IsContinuation(piece)) {
    if (holding_) {
      held_.SoftBreaks.push_back(softBreak_);
      held_.Starts.push_back(held_.Bytes.size());
      held_.Bytes.append(piece);
      PassHeld(kReasonTooLong);
    } else {
      sink_.Write(piece);
    }
    EndOfLongPiece(piece, lineEnds);
    return;
  }
  FinishHeld();
  // Only the first kMaxPropertyBytes say what the line is: how much more of
  // it this first piece holds depends on how the input was read.
  const std::string_view start = piece.substr(0, kMaxPropertyBytes);
  const std::string_view name = PropertyName(start);
  const std::size_t colon = FindValueColon(start);
  quotedPrintable_ = ContainsIgnoringCase(start.substr(0, colon), "QUOTED-PRINTABLE");
  EndOfLongPiece(piece, lineEnds);
  if (IsTel(name)) {
    held_.Line = line_;
    held_.Name.assign(name);
    ++result_.Counts[Outcome::Unreadable];
    Report(held_, Outcome::Unreadable, kReasonTooLong, piece);
  }
  sink_.Write(piece);
}

// The held lines go out as they came; the rest of the property follows them
// unheld.
void VcardMachine::PassHeld(std::string_view reason) {
  holding_ = false;
  ++result_.Counts[Outcome::Unreadable];
  Report(held_, Outcome::Unreadable, reason, held_.Bytes);
  sink_.Write(held_.Bytes);
}

void VcardMachine::FinishHeld() {
  if (!holding_) return;
  holding_ = false;
  softBreak_ = false;  // a soft line break at the very end: nothing followed
  Convert(held_);
}

void VcardMachine::Convert(const HeldProperty& property) {
  const Unfolded unfolded = Unfold(property);
  const std::size_t colon = FindValueColon(unfolded.Content);
  if (colon == std::string_view::npos) {
    sink_.Write(property.Bytes);  // no value at all: not a property to touch
    return;
  }
  const std::string_view head = std::string_view(unfolded.Content).substr(0, colon + 1);
  const std::string_view value = std::string_view(unfolded.Content).substr(colon + 1);
  bool changed = false;
  const std::string newValue = RewriteValue(value, head, property, changed);
  if (!changed) {
    sink_.Write(property.Bytes);
    return;
  }
  sink_.Write(Refold(std::string(head) + newValue, unfolded, quotedPrintable_));
}

std::string VcardMachine::RewriteValue(std::string_view value, std::string_view head,
                                       const HeldProperty& property, bool& changed) {
  if (renumbering::StartsWithTelScheme(value)) {
    const renumbering::TelUri uri = renumbering::SplitTelUri(value);
    const std::optional<renumbering::WholeConversion> conversion = renumbering::ConvertTelUri(
        uri, MarkedCell(head) ? renumbering::MarkedMobile(read_) : read_);
    if (!conversion) {
      ++result_.Counts.Blank;
      return {};
    }
    if (!Counted(property, *conversion, value)) return {};
    changed = true;
    return renumbering::RewrittenTelUri(uri, *conversion);
  }
  if (ContainsIgnoringCase(head, "VALUE=uri")) return {};  // a URI of another scheme
  const std::string_view core = renumbering::TrimBlanks(value);
  if (core.empty()) {
    ++result_.Counts.Blank;
    return {};
  }
  if (quotedPrintable_ && core.find('=') != std::string_view::npos) {
    ++result_.Counts[Outcome::Unreadable];
    Report(property, Outcome::Unreadable, kReasonQuotedPrintable, value);
    return {};
  }
  const renumbering::ValueOptions options{.E164 = format_ == Format::E164,
                                          .Read = read_,
                                          .Mobile = MarkedCell(head),
                                          .Encoding = encoding_};
  std::string rewritten;
  changed = renumbering::RewriteValueNumbers(
      value, options, rewritten, [&](const renumbering::FoundNumber& found, std::string_view text) {
        static_cast<void>(Counted(property, found.Conversion, text));
      });
  return rewritten;
}

void VcardMachine::Report(const HeldProperty& property, Outcome outcome, std::string_view reason,
                          std::string_view text) {
  Diagnostic diagnostic = QuotingDiagnostic(property.Line, outcome, reason, text, property.Name);
  diagnostic.Encoding = encoding_;
  reporter_.Diagnose(diagnostic);
}

}  // namespace

bool VcardMachine::Counted(const HeldProperty& property,
                           const renumbering::WholeConversion& conversion, std::string_view text) {
  result_.Counts.Add(conversion);
  if (const std::string_view reason = renumbering::ReportedReason(conversion); !reason.empty()) {
    Report(property, conversion.Outcome, reason, text);
  }
  return conversion.Outcome == Outcome::Converted;
}

namespace {

// The vCard's part: chunks end at a line's end and go, in order, to the one
// machine, which holds a property across them.
class VcardFormat : public ChunkFormat {
 public:
  explicit VcardFormat(VcardMachine& machine) : machine_(machine) {}

  std::size_t LastCut(std::string_view data, std::size_t searchedTo,
                      std::optional<std::uint64_t>& /*newlines*/) const override {
    return AfterLastNewline(data, searchedTo);
  }
  bool Parallel() const override { return false; }
  void Convert(Chunk& /*chunk*/) const override {}

  void Write(Chunk& chunk, Sink& /*sink*/, Reporter& /*reporter*/, LineCounts& totals) override {
    std::string_view data = chunk.Bytes;
    const bool lineEnds = data.ends_with('\n');
    switch (chunk.Part) {
      case Chunk::Kind::Records:
        while (!data.empty()) {
          const std::size_t newline = data.find('\n');
          const std::size_t take = newline == std::string_view::npos ? data.size() : newline + 1;
          const std::string_view line = data.substr(0, take);
          data.remove_prefix(take);
          if (line.size() > kMaxPropertyBytes) {
            machine_.LongLineStart(line, newline != std::string_view::npos);
          } else {
            machine_.Line(line);
          }
        }
        break;
      case Chunk::Kind::LongStart:
        machine_.LongLineStart(data, false);
        break;
      case Chunk::Kind::LongPiece:
      case Chunk::Kind::LongEnd:
      case Chunk::Kind::InOrder:
        machine_.LongLinePiece(data, lineEnds);
        break;
      case Chunk::Kind::CutShort:
        break;  // a line a failed read cut short is left out
    }
    totals.Lines = machine_.Result().Counts.Lines;
  }

  void Finish(Sink& /*sink*/, Reporter& /*reporter*/, LineCounts& totals) override {
    machine_.Finish();
    const std::uint64_t bytes = totals.Bytes;
    totals = machine_.Result().Counts;
    totals.Bytes = bytes;
  }

 private:
  VcardMachine& machine_;
};

// Whether a line of sample (a UTF-8 byte-order mark aside) is BEGIN:VCARD.
bool HasBeginVcard(std::string_view sample) {
  constexpr std::string_view kBegin = "BEGIN:VCARD";
  if (sample.starts_with("\xEF\xBB\xBF")) sample.remove_prefix(3);
  while (!sample.empty()) {
    const std::size_t newline = sample.find('\n');
    const std::string_view line = renumbering::TrimBlanks(WithoutLineEnd(
        sample.substr(0, newline == std::string_view::npos ? sample.size() : newline + 1)));
    if (EqualsIgnoringCase(line, kBegin)) return true;
    if (newline == std::string_view::npos) break;
    sample.remove_prefix(newline + 1);
  }
  return false;
}

}  // namespace

VcardResult RewriteVcard(Source& source, Sink& sink, const VcardOptions& options,
                         Reporter& reporter) {
  // The first bytes say whether this is a vCard file at all, and its encoding.
  // A read that fails is thrown again when the engine reads on, so that what
  // was read before it is written first.
  std::string sample(kEncodingSampleBytes, '\0');
  std::size_t sampled = 0;
  bool whole = false;
  std::exception_ptr failure;
  while (sampled < sample.size()) {
    std::size_t got = 0;
    try {
      got = source.Read(sample.data() + sampled, sample.size() - sampled);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
    if (got == 0) {
      whole = true;
      break;
    }
    sampled += got;
  }
  sample.resize(sampled);
  FailingAgain failedSource(failure, source);
  if (options.RequireCard && !failure && !HasBeginVcard(sample)) {
    throw VcardSetupError(
        MessageForm(whole ? N_("no BEGIN:VCARD line: not a vCard file")
                          : N_("no BEGIN:VCARD line in its first 64 KiB: not a vCard file")));
  }
  VcardResult result;
  result.Encoding = options.Encoding.value_or(JudgeEncoding(sample, whole));
  VcardMachine machine(sink, reporter, options, result.Encoding);
  VcardFormat format(machine);
  PipelineOptions pipeline;
  pipeline.ChunkBytes = kChunkBytes;
  // A longer line is not held: it is a property too long, whatever it is.
  pipeline.MaxRecordBytes = kMaxPropertyBytes + 1;
  result.Counts = RunPipeline(failedSource, sample, sink, reporter, format, pipeline);
  return result;
}

}  // namespace batch
