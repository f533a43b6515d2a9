// prevod: converts old Slovak fixed-line numbers from the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "renumbering.h"

namespace prevod {

// Exit statuses of prevod.
inline constexpr int kExitKnownPrefix = 0;    // an old, a new or a mobile prefix
inline constexpr int kExitUnknownPrefix = 1;  // the five texts are printed all the same
inline constexpr int kExitUsage = 2;

// Runs prevod on its arguments (argv[0] is the program's name) and returns its
// exit status.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// One result as a single-line JSON object and as lines for people.
std::string FormatJson(const renumbering::ConversionResult& result);
std::string FormatText(const renumbering::ConversionResult& result);

// A text made safe for a terminal: every byte sequence that is not UTF-8 and
// every control character becomes U+FFFD.
std::string PrintableText(std::string_view text);

}  // namespace prevod
