// The two encodings of the files people convert: UTF-8, and Windows-1250 that
// Slovak spreadsheets wrote before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "renumbering/characters.h"

namespace batch {

// How a file's text is written, as judged from its bytes or as the user says.
using renumbering::TextEncoding;

// A file read this far is judged from this much of it past its header.
inline constexpr std::size_t kEncodingSampleBytes = 64 << 10;

// Length of the well-formed UTF-8 sequence at the start of a text that is
// not empty; 0 where none starts there.
std::size_t Utf8SequenceLength(std::string_view text);
bool IsValidUtf8(std::string_view text);

// Every byte decoded as Windows-1250; the five bytes that code page leaves
// unassigned become U+FFFD.
std::string Windows1250ToUtf8(std::string_view text);
// UTF-8 written in Windows-1250: '?' for a character the code page lacks
// (U+FFFD among them) and for each byte that starts no UTF-8 sequence.
std::string Utf8ToWindows1250(std::string_view text);

// UTF-8 where the sample is UTF-8 (a sequence the sample's end cuts short
// included, unless whole: the sample is all of the file), else Windows-1250.
TextEncoding JudgeEncoding(std::string_view sample, bool whole);

// Text of a file in its encoding as UTF-8: Windows-1250 decoded, UTF-8 as it is.
std::string ToUtf8(std::string_view text, TextEncoding encoding);
// UTF-8 text written in an encoding; lossy is set where a character could
// not be written (it became '?').
std::string FromUtf8(std::string_view text, TextEncoding encoding, bool& lossy);

}  // namespace batch
