// One cell, property value or line converted, and the words for its answer:
// shared by the rewriters and prevod's modes.
#pragma once

#include <string_view>

#include "batch/fast_path.h"
#include "batch/line_rewriter.h"
#include "renumbering/whole_number.h"

namespace batch {

// The fast path for "PREFIX LOCAL", the full reader for every other form.
inline renumbering::WholeConversion ConvertValue(std::string_view text) {
  renumbering::WholeConversion conversion;
  if (TryFastConversion(text, conversion)) return conversion;
  return renumbering::ConvertWholeNumber(text);
}

// Why a number did not convert: an unknown prefix, or why it is unreadable.
inline std::string_view ReasonOf(renumbering::Outcome outcome, renumbering::ReadFailure failure) {
  return outcome == renumbering::Outcome::Unknown ? kReasonUnknownPrefix
                                                  : renumbering::FailureReason(failure);
}

// The new number written as the format asks: E.164, or else national.
inline std::string_view FormatNumber(Format format, const renumbering::NationalNumber& number,
                                     renumbering::NumberText& buffer) {
  return format == Format::E164 ? renumbering::FormatE164(number, buffer)
                                : renumbering::FormatNational(number, buffer);
}

}  // namespace batch
