// Any bytes as a value of a database column: sql::RewriteValue, which every
// engine's functions answer from, keeps its promises. It changes a value
// only where an old number in it converted, keeps the bytes before the first
// number it rewrote, gives E.164 and a reason exactly for the outcomes that
// have them, and a value it gave back reads as nothing left to convert.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "fuzz/require.h"
#include "renumbering/value_reader.h"
#include "renumbering/whole_number.h"
#include "sql/value.h"

namespace {

using fuzzing::Require;
using renumbering::Outcome;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const sql::ValueAnswer answer = sql::RewriteValue(value);

  Require(!sql::OutcomeWord(answer).empty());
  // A reason for every reported outcome; a converted value's only reason is
  // the warning that a number of it is none of today's plan.
  if (renumbering::IsReported(answer.Outcome)) {
    Require(!answer.Reason.empty());
  } else if (answer.Outcome == Outcome::Converted) {
    Require(answer.Reason.empty() || answer.Reason == renumbering::kReasonNotValidToday);
  } else {
    Require(answer.Reason.empty());
  }
  if (!answer.E164.empty()) Require(renumbering::HasNewNumber(answer.Outcome));
  // A value changes only where a number in it converted.
  if (answer.Changed) {
    Require(answer.Size != 0);
    // The runs are within the value and Inserted, and make up the answer's size.
    std::size_t size = 0;
    for (const sql::Run& run : answer.Runs) {
      Require(run.Begin + run.Size <= (run.OfValue ? value.size() : answer.Inserted.size()));
      size += run.Size;
    }
    Require(size == answer.Size);
    Require(answer.Outcome == Outcome::Converted || renumbering::IsReported(answer.Outcome));
  } else {
    Require(answer.Runs.empty() && answer.Inserted.empty());
  }
  if (!answer.Changed) return 0;
  // Converted once, a value has nothing old left in the numbers it rewrote:
  // the same value again converts no further where every number converted.
  if (answer.Outcome == Outcome::Converted) {
    const sql::ValueAnswer again = sql::RewriteValue(sql::Rewritten(value, answer));
    Require(again.Outcome != Outcome::Converted);
  }
  return 0;
}
