// The common written form "PREFIX LOCAL" (ASCII digits, one blank between)
// decided without the full reader: a table of every prefix by its digits.
#pragma once

#include <cstddef>
#include <string_view>

#include "renumbering/whole_number.h"

namespace batch {

// For the forms it knows, fills conversion with exactly what
// renumbering::ConvertWholeNumber gives and returns true; for any other text
// returns false and leaves conversion alone.
bool TryFastConversion(std::string_view text, renumbering::WholeConversion& conversion);

// Room TryFastRewrite needs at out: "+421", a new number and nothing more.
inline constexpr std::size_t kMaxFastOutput = 4 + renumbering::kMaxNewNationalDigits;

struct FastRewrite {
  bool Decided = false;  // the text has the form; outcome and length hold
  renumbering::Outcome Outcome = renumbering::Outcome::Unknown;
  std::size_t Length = 0;  // bytes written: none but for Converted, AlreadyNew, Mobile
};

// The same, writing the new number's national (or E.164) form straight to
// out: what FormatNational (FormatE164) gives for ConvertWholeNumber's
// NewNumber.
FastRewrite TryFastRewrite(std::string_view text, bool e164, char* out);

// The longest line TryFastLine takes, its ending aside: "0PPP LLLLLL".
inline constexpr std::size_t kMaxFastLine = renumbering::kMaxNationalDigits + 1;

struct FastLine {
  std::size_t Consumed = 0;  // the line's bytes, its ending included; 0: not decided
  std::size_t Written = 0;
  renumbering::Outcome Outcome = renumbering::Outcome::Unknown;
};

// TryFastLine reads and writes whole blocks of this size: up to so many bytes
// after the end of bytes must be readable, and after its output writable.
inline constexpr std::size_t kFastLineSlack = 16;

// A whole line at the start of bytes, ending in "\n" or "\r\n" (or, where
// bytes end, the last line of input, with no ending or a lone "\r"), that
// TryFastRewrite writes a number for: writes its answer and the line's
// ending to out (room for kMaxFastOutput + 2 + kFastLineSlack). Spares the
// caller the search for the line's end. With unknown given, a line of the
// form with an unknown prefix is decided too: nothing written, its
// conversion in *unknown.
FastLine TryFastLine(std::string_view bytes, bool e164, char* out,
                     renumbering::WholeConversion* unknown = nullptr);

}  // namespace batch
