// What a character of a text is to a telephone number: the one classifier
// of the whole-number reader and the number finder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace renumbering {

// How a text writes the characters beyond ASCII: UTF-8, or a byte each in
// Windows-1250, the code page Slovak spreadsheets wrote before it.
enum class TextEncoding : std::uint8_t { Utf8, Windows1250 };

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digit; blank (space, tab, U+00A0, the Windows-1250 byte A0); mark ("/",
// "-", ".", U+2010, U+2013, U+2014); brackets; "+"; anything else.
enum class CharacterKind : std::uint8_t { Digit, Blank, Mark, Open, Close, Plus, Other };

struct NumberCharacter {
  CharacterKind Is = CharacterKind::Other;
  std::size_t Length = 1;  // its bytes
};

inline NumberCharacter CharacterAt(std::string_view text, std::size_t i) {
  using Kind = CharacterKind;
  const char c = text[i];
  if (IsDigit(c)) return {Kind::Digit, 1};
  switch (c) {
    case ' ':
    case '\t':
    case '\xA0':  // NO-BREAK SPACE in Windows-1250
      return {Kind::Blank, 1};
    case '/':
    case '-':
    case '.':
      return {Kind::Mark, 1};
    case '(':
      return {Kind::Open, 1};
    case ')':
      return {Kind::Close, 1};
    case '+':
      return {Kind::Plus, 1};
    case '\xC2':  // U+00A0
      if (i + 1 < text.size() && text[i + 1] == '\xA0') return {Kind::Blank, 2};
      break;
    case '\xE2':  // U+2010 HYPHEN, U+2013 EN DASH, U+2014 EM DASH
      if (i + 2 < text.size() && text[i + 1] == '\x80' &&
          (text[i + 2] == '\x90' || text[i + 2] == '\x93' || text[i + 2] == '\x94')) {
        return {Kind::Mark, 3};
      }
      break;
    default:
      break;
  }
  return {Kind::Other, 1};
}

// A letter of any script, or an underscore: ASCII letters and every byte of
// a character beyond ASCII (those a number holds are read before this is
// asked).
inline bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The characters beyond ASCII that set a number apart from the text around
// it as a blank does: the no-break space, the typographic quotes („ “ ” ‚ ‘ ’
// « » ‹ ›), the ellipsis, the dashes and the bullet (– — •). Their bytes
// ending at end / starting at begin, or 0 where there is none.
std::size_t SeparatorBefore(std::string_view text, std::size_t end, TextEncoding encoding);
std::size_t SeparatorAfter(std::string_view text, std::size_t begin, TextEncoding encoding);

}  // namespace renumbering
