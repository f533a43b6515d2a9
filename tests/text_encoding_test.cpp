/*
 * Checks the conversion between Windows-1250 and UTF-8 and the judgement of which of the two a
 * sample is in. The first test goes through both converters and back, the second feeds
 * Utf8ToWindows1250 alone, and the third gives JudgeEncoding a sample with a flag that tells
 * whether it is the whole file.
 */
#include "batch/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace batch {
namespace {

TEST(TextEncodingTest, EveryAssignedWindows1250ByteComesBackFromUtf8) {
  for (int b = 0x00; b <= 0xFF; ++b) {
    // The count constructor keeps byte 0x00 as a string of one byte; a C string would end before
    // it.
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = Windows1250ToUtf8(byte);
    if (utf8 == "\xEF\xBF\xBD") continue;  // unassigned
    EXPECT_EQ(Utf8ToWindows1250(utf8), byte) << "byte " << b;
  }
}

TEST(TextEncodingTest, WhatTheCodePageLacksBecomesAQuestionMark) {
  struct Case {
    const char* What;
    std::string Utf8;
    std::string Windows1250;
  };
  // Literals are split where a hex escape would swallow the next letter: "\xBDb" would be one
  // escape. Damaged input gives a mark per byte, a whole four-byte character just one.
  const Case cases[] = {
      {"Slovak letters", "Pôvodné číslo", "P\xF4vodn\xE9 \xE8\xEDslo"},
      {"replacement character",
       "a\xEF\xBF\xBD"
       "b",
       "a?b"},
      {"letter of no Central European language", "\xC3\xB8", "?"},
      {"four-byte sequence", "\xF0\x9F\x93\x9E", "?"},
      {"bytes that start no sequence, one each",
       "\x80\xC3"
       "a\xE2\x82",
       "??a??"},
      {"overlong encoding", "\xC0\xAF", "??"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWindows1250(c.Utf8), c.Windows1250) << c.What;
  }
}

TEST(TextEncodingTest, AFileIsUtf8OnlyWhereItsSampleIsUtf8) {
  struct Case {
    const char* What;
    std::string Sample;
    bool Whole;
    TextEncoding Judged;
  };
  // "J\xC3" is judged both ways: bytes behind a partial sample may still complete the character,
  // but nothing follows a whole file.
  const Case cases[] = {
      {"ASCII", "Name,Phone\r\nA,0814 20001\r\n", true, TextEncoding::Utf8},
      {"Slovak in UTF-8", "Meno\nJ\xC3\xA1n\n", true, TextEncoding::Utf8},
      {"an ASCII header, Windows-1250 after it", "First Name\r\nJ\xE1n\r\n", true,
       TextEncoding::Windows1250},
      {"a sequence cut by the sample's end", "Meno\nJ\xC3", false, TextEncoding::Utf8},
      {"... but not at the file's end", "Meno\nJ\xC3", true, TextEncoding::Windows1250},
      {"a cut four-byte sequence", "x\xF0\x9F\x93", false, TextEncoding::Utf8},
      {"a Windows-1250 byte at the sample's end is no start of a sequence", "x\x9A", false,
       TextEncoding::Windows1250},
      {"a lead byte and a byte that continues nothing",
       "x\xC3"
       "a",
       false, TextEncoding::Windows1250},
      {"empty", "", true, TextEncoding::Utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JudgeEncoding(c.Sample, c.Whole), c.Judged) << c.What;
  }
}

}  // namespace
}  // namespace batch
