// The two encodings of the files people convert: UTF-8, and Windows-1250 that
// Slovak spreadsheets wrote before it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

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

}  // namespace batch
