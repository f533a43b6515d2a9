// One cell or property value converted: the fast path for "PREFIX LOCAL",
// the full reader for every other form.
#pragma once

#include <string_view>

#include "fast_path.h"
#include "whole_number.h"

namespace batch {

inline renumbering::WholeConversion ConvertValue(std::string_view text) {
  renumbering::WholeConversion conversion;
  if (TryFastConversion(text, conversion)) return conversion;
  return renumbering::ConvertWholeNumber(text);
}

}  // namespace batch
