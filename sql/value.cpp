/*
 * Turns one value into an answer whose runs are offsets into the value or into Inserted, so kept
 * bytes are not copied here. RewriteValue hands a RunWriter to the reader, gathers the found
 * numbers into a verdict when the whole answer is wanted, then takes outcome, reason and E.164
 * from it. Rewritten joins the runs later and needs the same value bytes again.
 */
#include "sql/value.h"

#include <functional>

#include "renumbering/value_reader.h"

namespace sql {

namespace {

// Takes what the reader writes as runs: the views into the value as they
// are, the rest copied into Inserted.
struct RunWriter {
  std::string_view Value;
  ValueAnswer& Answer;

  void append(std::string_view piece) {
    if (piece.empty()) return;
    // std::less_equal orders pointers into unrelated buffers too, where the result of a plain <=
    // is unspecified.
    const bool ofValue =
        std::less_equal<>{}(Value.data(), piece.data()) &&
        std::less_equal<>{}(piece.data() + piece.size(), Value.data() + Value.size());
    // Taken before the append below, so for inserted text it is the offset where the new bytes
    // will start.
    const std::size_t begin =
        ofValue ? static_cast<std::size_t>(piece.data() - Value.data()) : Answer.Inserted.size();
    if (!ofValue) Answer.Inserted.append(piece);
    Answer.Size += piece.size();
    if (!Answer.Runs.empty()) {
      Run& last = Answer.Runs.back();
      // Value bytes [0, 4) and then [4, 6) become one run of 6; inserted text after them starts
      // its own run.
      if (last.OfValue == ofValue && last.Begin + last.Size == begin) {
        last.Size += piece.size();
        return;
      }
    }
    Answer.Runs.push_back({.Begin = begin, .Size = piece.size(), .OfValue = ofValue});
  }
};

}  // namespace

std::optional<renumbering::ReadOptions> AmbiguousRead(std::string_view word) {
  if (word == "report") return renumbering::ReadOptions{};
  if (word == "old") return renumbering::ReadOptions{.AmbiguousAsOld = true};
  if (word == "mobile") return renumbering::ReadOptions{.AmbiguousAsMobile = true};
  return std::nullopt;
}

std::string Rewritten(std::string_view value, const ValueAnswer& answer) {
  std::string out;
  out.reserve(answer.Size);
  for (const Run& run : answer.Runs) {
    out.append(
        (run.OfValue ? value : std::string_view(answer.Inserted)).substr(run.Begin, run.Size));
  }
  return out;
}

ValueAnswer RewriteValue(std::string_view value, const renumbering::ValueOptions& options,
                         Wanted wanted) {
  ValueAnswer answer;
  // The caller's question, and whether it said stop.
  struct Stopping {
    renumbering::StopPoll Caller;
    bool Stopped = false;
  } stopping{.Caller = options.Stop};
  renumbering::ValueOptions read = options;
  // The wrapper notes the caller's answer in stopping, a local, so its context is good only during
  // this call.
  if (options.Stop.Asks != nullptr) {
    read.Stop = {.Asks =
                     [](void* context) {
                       auto* stopping = static_cast<Stopping*>(context);
                       stopping->Stopped = stopping->Caller();
                       return stopping->Stopped;
                     },
                 .Context = &stopping};
  }
  // Read as a CSV cell is: every number in it, the bytes around them kept.
  renumbering::ValueVerdict verdict;
  RunWriter writer{.Value = value, .Answer = answer};
  answer.Changed = renumbering::RewriteValueNumbers(
      value, read, writer, [&](const renumbering::FoundNumber& found, std::string_view) {
        if (wanted == Wanted::All) verdict.Add(found.Conversion);
      });
  if (stopping.Stopped) {
    // A fresh answer drops the runs gathered before the stop.
    ValueAnswer stopped;
    stopped.Stopped = true;
    return stopped;
  }
  // Unchanged values keep no runs, so Rewritten would give an empty string for them: test Changed
  // first.
  if (!answer.Changed) {
    answer.Runs.clear();
    answer.Inserted.clear();
    answer.Size = 0;
  }
  // The verdict was given no numbers in this mode, so it must not be read.
  if (wanted == Wanted::Value) return answer;
  answer.Outcome = verdict.ValueOutcome();
  answer.Reason = verdict.Reason();
  if (const renumbering::NationalNumber* number = verdict.SingleNumber()) {
    renumbering::NumberText buffer;
    answer.E164 = renumbering::FormatE164(*number, buffer);
  }
  return answer;
}

}  // namespace sql
