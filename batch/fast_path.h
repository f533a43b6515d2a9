// The common written form "PREFIX LOCAL" (ASCII digits, one blank between)
// decided without the full reader: a table of every prefix by its digits.
#pragma once

#include <string_view>

#include "whole_number.h"

namespace batch {

// For the forms it knows, fills conversion with exactly what
// renumbering::ConvertWholeNumber gives and returns true; for any other text
// returns false and leaves conversion alone.
bool TryFastConversion(std::string_view text, renumbering::WholeConversion& conversion);

}  // namespace batch
