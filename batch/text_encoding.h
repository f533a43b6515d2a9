// The two encodings of the files people convert: UTF-8, and Windows-1250 that
// Slovak spreadsheets wrote before it.
#pragma once

#include <string>
#include <string_view>

namespace batch {

bool IsValidUtf8(std::string_view text);

// Every byte decoded as Windows-1250; the five bytes that code page leaves
// unassigned become U+FFFD.
std::string Windows1250ToUtf8(std::string_view text);

}  // namespace batch
