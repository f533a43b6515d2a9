// What the SQL functions of every engine answer for one value: read exactly
// as prevod reads a cell of a CSV file. The engines only move bytes in and
// out; every decision is made here.
#pragma once

#include <string>
#include <string_view>

#include "renumbering/whole_number.h"

namespace sql {

struct ValueAnswer {
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  // Why the value did not convert ("unknown prefix", "letters", ...); empty
  // for converted, already-new and mobile.
  std::string_view Reason;
  // The value as prevod() gives it: the blanks around the number kept, the
  // number written in the new national form, or in E.164 where it was written
  // with the country code. Only for a value that changes; every other value
  // is given back exactly as it came.
  bool Changed = false;
  std::string Rewritten;
  // The number in E.164 where the value is one number of the plan (old, new
  // or mobile); empty otherwise.
  std::string E164;
};

// Any bytes: the answer is defined for every value, of any length.
ValueAnswer RewriteValue(std::string_view value);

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
