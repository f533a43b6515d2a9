#include "batch/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace batch {
namespace {

TEST(TextEncodingTest, EveryAssignedWindows1250ByteComesBackFromUtf8) {
  for (int b = 0x00; b <= 0xFF; ++b) {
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

}  // namespace
}  // namespace batch
