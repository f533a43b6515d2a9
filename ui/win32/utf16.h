// UTF-8, the texts of ui/ and renumbering/, to and from UTF-16, the texts of
// the W functions. Only the window's edge converts.
#pragma once

#include <string>
#include <string_view>

namespace ui::win32 {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace ui::win32
