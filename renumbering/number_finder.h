// Numbers inside a longer text: a CSV cell or a TEL value with several
// numbers and words around them ("tel. 0814/20001, 087 400001 kl. 25"), or
// running text (notes, documents, SQL dumps). Pure: no I/O, no allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumbering/characters.h"
#include "renumbering/whole_number.h"

namespace renumbering {

enum class FindMode : std::uint8_t {
  // A value meant to hold numbers: every run of number characters with
  // kMinFoundDigits digits or more is a number, whatever it reads as. A value
  // with none is read whole, as one number, so that "n/a" is reported with
  // the whole-number reader's reason ("letters").
  Value,
  // Running text, read strictly: only what can be nothing but a telephone
  // number of the plan. It begins with 0 or "+" (or a bracket before them),
  // stands apart from letters, digits and other marks around it (blanks,
  // brackets around it, punctuation, typographic quotes, the ellipsis, dashes
  // and bullets set it apart), has its
  // prefix separated unless written with "+", holds one "." at most and is
  // no decimal ("087 400,50"). Numbers that do not read are no numbers there
  // and are not found.
  Text,
};

// Fewer digits are an extension, a dial pause or a note's number ("kl. 25").
inline constexpr std::size_t kMinFoundDigits = 5;

// Asked now and then, while a long text is read, whether to stop reading it:
// the caller's own question (a database's pending cancel). Asks is a plain
// function so that the reading stops and unwinds normally, whatever asks.
struct StopPoll {
  bool (*Asks)(void* context) = nullptr;
  void* Context = nullptr;
  bool operator()() const { return Asks != nullptr && Asks(Context); }
};
// How many bytes of a text are read between two questions.
inline constexpr std::size_t kStopPollBytes = std::size_t{4} << 20;

struct FoundNumber {
  std::size_t Begin = 0;  // the number's bytes in the text: [Begin, End)
  std::size_t End = 0;
  WholeConversion Conversion;
};

// Finds the numbers of a text in order. A number ends at a letter, at a list
// separator ("," ";" ":" a line end), at a "+" after its start or at a
// bracket that does not pair up within it ("0814 20001 (práca)").
class NumberFinder {
 public:
  // encoding: how text writes what is beyond ASCII, which tells a no-break
  // space or a quote beside a number from a letter.
  NumberFinder(std::string_view text, FindMode mode, const ReadOptions& options = {},
               TextEncoding encoding = TextEncoding::Utf8, StopPoll stop = {})
      : text_(text), mode_(mode), options_(options), encoding_(encoding), stop_(stop) {}

  // The next number; false when there is none, or when stop asked to stop.
  bool Next(FoundNumber& found);
  // Whether the reading stopped because stop asked it to.
  bool Stopped() const { return stopped_; }

 private:
  bool NextCandidate(std::size_t& begin, std::size_t& end);
  bool StandsApart(std::size_t begin, std::size_t end) const;
  // Asks stop once past every kStopPollBytes of the text; true: stopped.
  bool StopAt(std::size_t at) {
    if (at < nextPoll_) return false;
    nextPoll_ = at + kStopPollBytes;
    stopped_ = stop_();
    return stopped_;
  }

  std::string_view text_;
  FindMode mode_;
  ReadOptions options_;
  TextEncoding encoding_;
  std::size_t at_ = 0;
  bool foundAny_ = false;
  bool done_ = false;
  StopPoll stop_;
  std::size_t nextPoll_ = kStopPollBytes;
  bool stopped_ = false;
};

}  // namespace renumbering
