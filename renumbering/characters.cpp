/*
 * Tests whether a separator character touches a given byte offset, looking back from an exclusive
 * end or forward from a start, and returns its length in bytes so that a caller can step over it.
 */
#include "renumbering/characters.h"

#include <algorithm>
#include <array>

namespace renumbering {

namespace {

// U+00A0, U+201E, U+201C, U+201D, U+201A, U+2018, U+2019, U+00AB, U+00BB,
// U+2039, U+203A, U+2026, U+2013, U+2014, U+2022: in UTF-8, and their bytes
// in Windows-1250.
constexpr std::array<std::string_view, 15> kUtf8Separators = {
    "\xC2\xA0",     "\xE2\x80\x9E", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9A",
    "\xE2\x80\x98", "\xE2\x80\x99", "\xC2\xAB",     "\xC2\xBB",     "\xE2\x80\xB9",
    "\xE2\x80\xBA", "\xE2\x80\xA6", "\xE2\x80\x93", "\xE2\x80\x94", "\xE2\x80\xA2"};
// Nothing pairs this with the table above by index, so a separator added to one must be added to
// the other.
constexpr std::string_view kWindows1250Separators =
    "\xA0\x84\x93\x94\x82\x91\x92\xAB\xBB\x8B\x9B\x85\x96\x97\x95";

}  // namespace

std::size_t SeparatorBefore(std::string_view text, std::size_t end, TextEncoding encoding) {
  if (end == 0 || end > text.size()) return 0;
  if (encoding == TextEncoding::Windows1250) {
    // The encoding must match the text: byte 93 is a quote here, but in UTF-8 it also ends C3 93,
    // a letter.
    return kWindows1250Separators.find(text[end - 1]) != std::string_view::npos ? 1 : 0;
  }
  const std::string_view before = text.substr(0, end);
  const auto found = std::find_if(kUtf8Separators.begin(), kUtf8Separators.end(),
                                  [&](std::string_view s) { return before.ends_with(s); });
  // No entry is a suffix of another, so table order cannot change the result; an en dash ending at
  // end gives 3.
  return found == kUtf8Separators.end() ? 0 : found->size();
}

std::size_t SeparatorAfter(std::string_view text, std::size_t begin, TextEncoding encoding) {
  // Past the end, substr below would throw.
  if (begin >= text.size()) return 0;
  if (encoding == TextEncoding::Windows1250) {
    return kWindows1250Separators.find(text[begin]) != std::string_view::npos ? 1 : 0;
  }
  const std::string_view after = text.substr(begin);
  const auto found = std::find_if(kUtf8Separators.begin(), kUtf8Separators.end(),
                                  [&](std::string_view s) { return after.starts_with(s); });
  return found == kUtf8Separators.end() ? 0 : found->size();
}

}  // namespace renumbering
