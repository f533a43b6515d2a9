/*
 * Converts text between UTF-8 and Windows-1250 and judges which of the two a sample is written in.
 * Utf8SequenceLength is the gate for UTF-8 input: validation, judging and encoding step through
 * the text by the length it returns, and DecodeUtf8 relies on its checks. One table serves both
 * directions, indexed by byte to decode and searched by code point to encode.
 */
#include "batch/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace batch {

namespace {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
// Code points of bytes 0x80..0xFF in Windows-1250; kReplacementCharacter
// for the unassigned ones.
constexpr std::array<std::uint16_t, 128> kWindows1250High = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Writes at most three bytes, enough for the 16-bit entries of the table; a code point above
// 0xFFFF must not come here. 0x0160 becomes C5 A0: 0xC0 | 5, then 0x80 | 0x20.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The code point of a well-formed UTF-8 sequence.
std::uint32_t DecodeUtf8(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return lead;
  // The shift leaves only the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07
  // for four. C5 A0 gives 5, then 5 << 6 | 0x20 = 0x0160.
  std::uint32_t codePoint = lead & (0x7Fu >> sequence.size());
  for (const char c : sequence.substr(1)) {
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(c) & 0x3Fu);
  }
  return codePoint;
}

char Windows1250Byte(std::uint32_t codePoint) {
  if (codePoint < 0x80) return static_cast<char>(codePoint);
  constexpr char kMissing = '?';
  // Must come before the search, which would find U+FFFD at index 1 and write the unassigned byte
  // 0x81.
  if (codePoint == kReplacementCharacter) return kMissing;  // the unassigned bytes
  // The index found is the byte less 0x80: 0x0160 stands at index 10, so it is written as 0x8A.
  // Code points past 0xFFFF match no entry.
  const auto found = std::find(kWindows1250High.begin(), kWindows1250High.end(), codePoint);
  if (found == kWindows1250High.end()) return kMissing;
  return static_cast<char>(0x80 + (found - kWindows1250High.begin()));
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) {
    // The size is tested first, so a sequence running past the end of text counts as malformed and
    // nothing beyond it is read.
    return i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // C0 and C1 are left out, since they could only start overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    // byte(1) is known to exist only after the continuation checks above. E0 9F BF, for one, would
    // spell 0x7FF, which fits in two bytes.
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && byte(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  // Stray continuation bytes, C0, C1 and F5 upwards end here.
  return 0;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string Windows1250ToUtf8(std::string_view text) {
  std::string out;
  // A first guess, not a bound: 0x80 alone becomes the three bytes of U+20AC, and the string then
  // grows.
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(out, byte < 0x80 ? byte : kWindows1250High[byte - 0x80]);
  }
  return out;
}

std::string Utf8ToWindows1250(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) {
      out.push_back('?');
      text.remove_prefix(1);
      continue;
    }
    out.push_back(Windows1250Byte(DecodeUtf8(text.substr(0, length))));
    text.remove_prefix(length);
  }
  return out;
}

// The first malformed sequence decides; an empty or pure ASCII sample is UTF-8.
TextEncoding JudgeEncoding(std::string_view sample, bool whole) {
  while (!sample.empty()) {
    const std::size_t length = Utf8SequenceLength(sample);
    if (length == 0) {
      // A sequence cut short by the sample's end may go on past it.
      const auto lead = static_cast<unsigned char>(sample[0]);
      const std::size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // Fewer bytes left than the lead calls for, all of them continuations, means the cut may be
      // to blame: E2 82 at the end passes, E2 41 does not.
      const bool cutShort = !whole && lead >= 0xC2 && lead <= 0xF4 && sample.size() < wanted &&
                            std::all_of(sample.begin() + 1, sample.end(), [](char c) {
                              return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
                            });
      return cutShort ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    }
    sample.remove_prefix(length);
  }
  return TextEncoding::Utf8;
}

std::string ToUtf8(std::string_view text, TextEncoding encoding) {
  return encoding == TextEncoding::Windows1250 ? Windows1250ToUtf8(text) : std::string(text);
}

std::string FromUtf8(std::string_view text, TextEncoding encoding, bool& lossy) {
  if (encoding == TextEncoding::Utf8) {
    // Malformed bytes are only flagged here and returned unchanged, with no '?' put in.
    lossy = !IsValidUtf8(text);
    return std::string(text);
  }
  std::string written = Utf8ToWindows1250(text);
  // Decoding back and comparing finds each loss, while a '?' that was in text already comes back
  // equal and is not mistaken for one.
  lossy = Windows1250ToUtf8(written) != text;
  return written;
}

}  // namespace batch
