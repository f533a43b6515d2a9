// What the SQL functions of every engine answer for one value: read exactly
// as prevod reads a cell of a CSV file. The engines only move bytes in and
// out; every decision is made here.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "renumbering/value_reader.h"
#include "renumbering/whole_number.h"

namespace sql {

// Bytes [Begin, Begin + Size) of the value, or of the answer's Inserted.
struct Run {
  std::size_t Begin = 0;
  std::size_t Size = 0;
  bool OfValue = true;
};

// The runs of an answer: a value's usual few kept inline, so that a row
// allocates nothing for them, more on the heap.
class RunList {
 public:
  void push_back(const Run& run) {
    if (heap_.empty() && size_ < inline_.size()) {
      inline_[size_++] = run;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_.begin(), inline_.end());
    heap_.push_back(run);
    ++size_;
  }
  void clear() {
    heap_.clear();
    size_ = 0;
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  Run* data() { return heap_.empty() ? inline_.data() : heap_.data(); }
  const Run* data() const { return heap_.empty() ? inline_.data() : heap_.data(); }
  Run& back() { return data()[size_ - 1]; }
  const Run* begin() const { return data(); }
  const Run* end() const { return data() + size_; }

 private:
  std::array<Run, 4> inline_{};
  std::vector<Run> heap_;
  std::size_t size_ = 0;
};

struct ValueAnswer {
  // Of the value's numbers: the first that did not convert (unknown,
  // unreadable, ambiguous), else converted where one did, else the first
  // number's outcome (already-new, mobile, foreign).
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  // Why the value did not convert ("unknown prefix", "letters", ...); for
  // converted, renumbering::kReasonNotValidToday where a number of it is
  // none of today's plan; else empty. Of static storage, as the outcome's
  // word is.
  std::string_view Reason;
  // The value as prevod() gives it: each old number in it written in the new
  // plan in the form its writer chose (national, or international as
  // "+421 37 6320001"), every other byte kept. Only for a value that changes;
  // every other value is given back exactly as it came. Written as runs, in
  // order, of the value's own bytes and of Inserted (the new numbers, ASCII),
  // so that an engine maps the kept bytes back to the value it was given.
  bool Changed = false;
  RunList Runs;
  std::string Inserted;
  std::size_t Size = 0;  // of the runs together
  bool Stopped = false;
  // The number in E.164 where the value is one number of the plan (old, new
  // or mobile); empty otherwise.
  std::string E164;
};

// What of the answer the caller reads: All, or the Value alone (Changed,
// Runs, Inserted, Size and Stopped, as All gives them; the rest left as a
// default ValueAnswer has it), which prevod() needs and which reads no more
// of each number than rewriting it does.
enum class Wanted { All, Value };

// Any bytes: the answer is defined for every value, of any length. Where
// options.Stop asked to stop, the answer is Stopped and says nothing more.
ValueAnswer RewriteValue(std::string_view value, const renumbering::ValueOptions& options = {},
                         Wanted wanted = Wanted::All);

// The argument ambiguous of the functions: how a number that reads both as
// an old one and as one of today's (a mobile) is taken, with prevod's
// answers: 'old' converts it (--ambiguous-as-old), 'mobile' leaves it as
// today's (--ambiguous-as-mobile), 'report' (what the functions of one
// argument do) leaves it as written, reported ambiguous. nullopt for any
// other word.
std::optional<renumbering::ReadOptions> AmbiguousRead(std::string_view word);
inline constexpr std::string_view kAmbiguousWords = "ambiguous must be 'old', 'mobile' or 'report'";

// The value as prevod() gives it, its runs written out.
std::string Rewritten(std::string_view value, const ValueAnswer& answer);

// A value an engine cannot give as text (SQLite's BLOB and REAL): no number,
// given back as it came.
inline constexpr std::string_view kReasonNotText = "not text";
inline ValueAnswer NotTextAnswer() {
  ValueAnswer answer;
  answer.Reason = kReasonNotText;
  return answer;
}

// The outcome's word, as prevod's summary writes it.
inline std::string_view OutcomeWord(const ValueAnswer& answer) {
  return renumbering::OutcomeName(answer.Outcome);
}

}  // namespace sql
