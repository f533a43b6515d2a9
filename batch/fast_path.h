// The line stream's fast path: whole lines of the form "PREFIX LOCAL"
// (renumbering/fast_number.h) decided and written a run at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "renumbering/fast_number.h"

namespace batch {

// The longest line TryFastLine takes, its ending aside: "0PPP LLLLLL".
inline constexpr std::size_t kMaxFastLine = renumbering::kMaxFastForm;

struct FastLine {
  std::size_t Consumed = 0;  // the line's bytes, its ending included; 0: not decided
  std::size_t Written = 0;
  renumbering::Outcome Outcome = renumbering::Outcome::Unknown;
  bool NotValidToday = false;  // renumbering::NotValidToday of the conversion
  // Whether that hangs on the local number's digits: TryFastLines stops at
  // the line.
  bool ByDigits = false;
};

// TryFastLine reads and writes whole blocks of this size: up to so many bytes
// after the end of bytes must be readable, and after its output writable.
inline constexpr std::size_t kFastLineSlack = 16;

// The output room of one line: its answer, its ending and the slack.
inline constexpr std::size_t kFastLineRoom = renumbering::kMaxFastOutput + 2 + kFastLineSlack;

// A whole line at the start of bytes, ending in "\n" or "\r\n" (or, where
// bytes end, the last line of input, with no ending or a lone "\r"), that
// TryFastRewrite writes a number for: writes its answer and the line's
// ending to out (room for renumbering::kMaxFastOutput + 2 + kFastLineSlack). Spares the
// caller the search for the line's end. With unknown given, its conversion
// in *unknown, and a line of the form with an unknown prefix is decided too:
// nothing written, its conversion in *unknown; so is one that is ambiguous
// or unreadable (a local number too short, a wrong length), unless
// decidesAmbiguous leaves the ambiguous ones to the full reader.
FastLine TryFastLine(std::string_view bytes, bool e164, char* out,
                     renumbering::WholeConversion* unknown = nullptr,
                     bool decidesAmbiguous = false);

// A line of the form that does not convert (an unknown prefix, an ambiguous
// or unreadable number), passed on unchanged by TryFastLines, or that
// converts to a number that is none of today's plan (Outcome Converted,
// written converted): where it is in the run's bytes and why.
struct FastUnknown {
  std::uint32_t Line = 0;    // lines of the run before it
  std::uint32_t Offset = 0;  // of its first byte
  std::uint32_t Length = 0;  // its text, its ending left out
  // Its outcome (Verdict), failure and, of an ambiguous one, today's kind.
  renumbering::FastPrefixEntry::Listing Listing;
};

struct FastRun {
  std::size_t Consumed = 0;  // bytes of the lines done, endings included
  std::size_t Written = 0;
  std::uint64_t Lines = 0;
  std::size_t Listed = 0;  // lines passed on unchanged, in unknown
  std::array<std::uint64_t, renumbering::kOutcomeCount> ByOutcome{};
};

// TryFastLine on the lines at the start of bytes, one after the other: a line
// it converts written as it writes it; with unknown given, a line it decides
// unknown written unchanged (the line does not convert) and listed in
// unknown (room for unknownRoom of them), and so is a converted line whose
// number is none of today's plan, written converted. Stops at the first line
// it does not decide or whose warning hangs on its local number's digits
// (which TryFastLine decides), at the end of bytes, when room bytes at out
// are used up to the room of a line (kFastLineRoom, kept free) or unknown is
// full. Lines are at most
// 4 GiB into bytes. The same answers in one call: the stream's loop over a
// chunk.
FastRun TryFastLines(std::string_view bytes, bool e164, char* out, std::size_t room,
                     FastUnknown* unknown = nullptr, std::size_t unknownRoom = 0,
                     bool decidesAmbiguous = false);

}  // namespace batch
