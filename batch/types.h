// What every rewriter of batch/ shares: how numbers are written, the
// diagnostics of values that did not convert, the reporter that receives them
// and the counts by outcome.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "batch/text_encoding.h"
#include "renumbering/message_mark.h"
#include "renumbering/whole_number.h"

namespace batch {

// How a converted number is written.
enum class Format : std::uint8_t {
  National,  // "037 6320001"
  E164,      // "+421376320001"
  Json,      // one JSON object a line
};

// A diagnostic quotes at most this much of its line.
inline constexpr std::size_t kMaxQuotedBytes = 80;

inline constexpr std::string_view kReasonLineTooLong = N_("line too long");

// One line, or one value of a record, that did not convert, or converted
// with a warning (Outcome Converted: renumbering::kReasonNotValidToday).
struct Diagnostic {
  std::uint64_t Line = 0;  // from 1
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  // One of the core's reasons: a constant text, which reporters translate.
  std::string_view Reason;
  // The line's bytes without its ending, at most kMaxQuotedBytes of them,
  // exactly as read: not made printable.
  std::string_view Text;
  bool Truncated = false;  // text is only the start of the line
  // How the file writes Text (Where is UTF-8).
  TextEncoding Encoding = TextEncoding::Utf8;
  // Where in the record the value was (a CSV column, a vCard property);
  // empty for a line of the line stream.
  std::string_view Where;
};

// A diagnostic quoting text: its first kMaxQuotedBytes, truncated where there
// is more.
inline Diagnostic QuotingDiagnostic(std::uint64_t line, renumbering::Outcome outcome,
                                    std::string_view reason, std::string_view text,
                                    std::string_view where = {}) {
  Diagnostic diagnostic;
  diagnostic.Line = line;
  diagnostic.Outcome = outcome;
  diagnostic.Reason = reason;
  diagnostic.Text = text.substr(0, kMaxQuotedBytes);
  diagnostic.Truncated = text.size() > kMaxQuotedBytes;
  diagnostic.Where = where;
  return diagnostic;
}

// Receives diagnostics in line order, and progress, on one thread at a time.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Diagnose(const Diagnostic& diagnostic) = 0;
  // Bytes and lines of input done so far, now and then.
  virtual void Progress(std::uint64_t /*bytesDone*/, std::uint64_t /*linesDone*/) {}

  // A reporter that turns diagnostics into text may have that done on the
  // worker threads, where there are many diagnostics: Format is then called
  // from several threads at once and in any order, and the texts of a run of
  // lines reach WriteFormatted in line order in place of Diagnose (which
  // still gets the lines too long to hold).
  virtual bool FormatsOnWorkers() const { return false; }
  virtual void Format(const Diagnostic& /*diagnostic*/, std::string& /*out*/) const {}
  virtual void WriteFormatted(std::string_view /*text*/) {}
  // Where Format's text is the same for every diagnostic up to the line
  // number, then the number, then a text of its own: the text before the
  // line number, appended to out.
  virtual void FormatBeforeLine(std::string& /*out*/) const {}
  // Where, besides, the text after the line number of a diagnostic whose
  // Text is printable ASCII and whole (not Truncated) is a text of its
  // reason and place, its Text, and a closing text the same for all: the
  // first appended to middle, the last to close, true. Spares the many
  // diagnostics of a few reasons their translation and formatting one by one.
  virtual bool FormatAroundText(std::string_view /*reason*/, std::string_view /*where*/,
                                std::string& /*middle*/, std::string& /*close*/) const {
    return false;
  }
};

struct LineCounts {
  // Lines by outcome; blank lines (nothing but blanks) in none of them.
  std::array<std::uint64_t, renumbering::kOutcomeCount> ByOutcome{};
  std::uint64_t Blank = 0;
  // Of the converted: the 2001 form is no number of today's plan (warned).
  std::uint64_t NotValidToday = 0;
  std::uint64_t Lines = 0;          // every line, blank ones included
  std::uint64_t Bytes = 0;          // of input
  bool EndsWithoutNewline = false;  // the last line had no line ending

  std::uint64_t& operator[](renumbering::Outcome outcome) {
    return ByOutcome[static_cast<std::size_t>(outcome)];
  }
  std::uint64_t operator[](renumbering::Outcome outcome) const {
    return ByOutcome[static_cast<std::size_t>(outcome)];
  }
  // Every line converted, already new, mobile, foreign or blank.
  bool AllGood() const {
    for (std::size_t i = 0; i < ByOutcome.size(); ++i) {
      if (ByOutcome[i] != 0 && renumbering::IsReported(static_cast<renumbering::Outcome>(i))) {
        return false;
      }
    }
    return true;
  }
  LineCounts& operator+=(const LineCounts& other);
  // One number more, by its outcome and whether it is valid today.
  void Add(const renumbering::WholeConversion& conversion) {
    ++(*this)[conversion.Outcome];
    NotValidToday += renumbering::NotValidToday(conversion) ? 1 : 0;
  }
};

// A message for people as its English form, "{}" for each value in turn
// (marked N_ for the catalogue), and the values, for the program that shows
// it to translate.
struct MessageForm {
  MessageForm() = default;
  explicit MessageForm(const char* form, std::vector<std::string> values = {})
      : Form(form), Values(std::move(values)) {}
  const char* Form = "";
  std::vector<std::string> Values;
  // What the message is about, a name from the file (a part of a package),
  // written before it with ": "; empty: nothing.
  std::string Where;
};

// The form with its values put in.
std::string Filled(std::string_view form, const std::vector<std::string>& values);

// The message in words: its Where, then form (message.Form or a
// translation of it) with the values put in.
std::string Written(const MessageForm& message, std::string_view form);

// message about where, which goes before any Where it had.
MessageForm About(std::string_view where, MessageForm message);

// An error whose one-line message is a form for people; what() is it in
// English.
class FormError : public std::runtime_error {
 public:
  explicit FormError(MessageForm message)
      : std::runtime_error(Written(message, message.Form)), message_(std::move(message)) {}
  const MessageForm& Message() const { return message_; }

 private:
  MessageForm message_;
};

// The options do not fit the file (no such column, not a vCard, ...):
// nothing was written. Detail, where there is one, says more ("its columns:
// ...").
class SetupError : public std::runtime_error {
 public:
  // A message not in the catalogue: shown as it is.
  explicit SetupError(const std::string& what, std::string detail = {})
      : std::runtime_error(what), detail_(std::move(detail)) {}
  explicit SetupError(MessageForm message, MessageForm detail = {})
      : std::runtime_error(Written(message, message.Form)),
        detail_(Written(detail, detail.Form)),
        message_(std::move(message)),
        detailForm_(std::move(detail)) {}
  const std::string& Detail() const { return detail_; }
  const MessageForm& Message() const { return message_; }
  const MessageForm& DetailMessage() const { return detailForm_; }

 private:
  std::string detail_;
  MessageForm message_;
  MessageForm detailForm_;
};

// Input failed part way. Everything read before the failure has been written
// first: its whole lines as usual, a line cut short by the failure unchanged
// and not counted. Written() counts what came out.
class InputFailed : public std::system_error {
 public:
  InputFailed(const std::system_error& cause, const LineCounts& written)
      : std::system_error(cause), written_(written) {}
  const LineCounts& Written() const { return written_; }

 private:
  LineCounts written_;
};

}  // namespace batch
