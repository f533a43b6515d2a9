/*
 * Turns a name into a comparison key one UTF-8 sequence at a time: each is measured, decoded to
 * its code point, then lowered, dropped, kept or replaced through a table. The table is indexed by
 * the distance from kFoldedFrom, and its '*' entries lead on to kLigatures.
 */
#include "batch/name_fold.h"

#include <cstdint>

#include "batch/text_encoding.h"

namespace batch {

namespace {

constexpr char32_t kFoldedFrom = 0xC0;
// The base letter of each code point from U+00C0 to U+017F; '=' keeps the
// character, '*' is one of kLigatures.
constexpr std::string_view kBaseLetters =
    "aaaaaa*ceeeeiiiidnooooo=ouuuuy**"                                     // U+00C0..U+00DF
    "aaaaaa*ceeeeiiiidnooooo=ouuuuy*y"                                     // U+00E0..U+00FF
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkkllllllllll"  // ..U+0142
    "nnnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";       // ..U+017F
static_assert(kBaseLetters.size() == 0x180 - kFoldedFrom);

struct Ligature {
  char32_t CodePoint;
  std::string_view Letters;
};
// Every '*' in kBaseLetters needs an entry here: FoldName appends nothing for one it does not
// find, and the character would vanish from the key.
constexpr Ligature kLigatures[] = {
    {0xC6, "ae"},  {0xDE, "th"},  {0xDF, "ss"},  {0xE6, "ae"},  {0xFE, "th"},
    {0x132, "ij"}, {0x133, "ij"}, {0x152, "oe"}, {0x153, "oe"},
};

bool IsCombiningMark(char32_t codePoint) {
  return codePoint >= 0x300 && codePoint <= 0x36F;
}

// Does not check the bytes: sequence must be one that Utf8SequenceLength has measured. C3 89 gives
// (3 << 6) | 9 = 0xC9, entry 9 of the table, an "e".
char32_t Decode(std::string_view sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
  switch (sequence.size()) {
    case 1:
      return byte(0);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    default:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
  }
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Utf8SequenceLength(name.substr(at));
    // Gives up what was folded so far, so that the key is the whole name as given.
    if (length == 0) return std::string(name);
    const std::string_view sequence = name.substr(at, length);
    at += length;
    const char32_t codePoint = Decode(sequence);
    if (codePoint >= 'A' && codePoint <= 'Z') {
      key.push_back(static_cast<char>(codePoint - 'A' + 'a'));
    } else if (IsCombiningMark(codePoint)) {
      continue;
    } else if (codePoint < kFoldedFrom || codePoint >= kFoldedFrom + kBaseLetters.size() ||
               kBaseLetters[codePoint - kFoldedFrom] == '=') {
      // The multiplication sign U+00D7 is such a '=' entry; letters past U+017F have none.
      key.append(sequence);
    } else if (const char letter = kBaseLetters[codePoint - kFoldedFrom]; letter != '*') {
      key.push_back(letter);
    } else {
      for (const Ligature& ligature : kLigatures) {
        if (ligature.CodePoint == codePoint) key.append(ligature.Letters);
      }
    }
  }
  return key;
}

}  // namespace batch
