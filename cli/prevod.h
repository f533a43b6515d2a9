// prevod: converts old Slovak fixed-line numbers from the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "batch/stream.h"
#include "renumbering/renumbering.h"

namespace prevod {

// Exit statuses of prevod.
inline constexpr int kExitKnownPrefix = 0;    // an old, a new or a mobile prefix
inline constexpr int kExitUnknownPrefix = 1;  // the five texts are printed all the same
inline constexpr int kExitUsage = 2;          // also a file that cannot be read or written
// The same for numbers and streams of them.
inline constexpr int kExitAllConverted = kExitKnownPrefix;  // converted, already new or mobile
inline constexpr int kExitSomeNotConverted = kExitUnknownPrefix;  // unknown or unreadable
inline constexpr int kExitFailure = kExitUsage;

// What prevod reads and writes.
struct Streams {
  batch::Source& In;  // standard input
  batch::Sink& Out;   // standard output
  std::ostream& Err;  // standard error
  bool ErrIsTerminal = false;
};

// Runs prevod on its arguments (argv[0] is the program's name) and returns its
// exit status.
int Run(int argc, const char* const* argv, const Streams& streams);

// One result as a single-line JSON object and as lines for people.
std::string FormatJson(const renumbering::ConversionResult& result);
std::string FormatText(const renumbering::ConversionResult& result);

// A text made safe for a terminal: every byte sequence that is not UTF-8 and
// every control character becomes U+FFFD.
std::string PrintableText(std::string_view text);
// The same, appended to out.
void AppendPrintableText(std::string& out, std::string_view text);

}  // namespace prevod
