// The fast path's table for a reader of whole "PREFIX LOCAL" values a word at
// a time gives exactly TryFastRewrite's answers, or leaves them to it: every
// prefix of two to four digits, every local length, the bands' edges, and a
// large random set.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "renumbering/fast_number.h"
#include "tests/plan_samples.h"

namespace renumbering {
namespace {

struct Prefix {
  std::string Text;
  std::size_t Index = 0;
};

std::vector<Prefix> EveryPrefix() {
  std::vector<Prefix> prefixes;
  std::size_t count = 1;
  for (std::size_t length = kMinPrefix; length <= kMaxPrefix; ++length) {
    count *= 10;
    for (std::size_t value = 0; value < count; ++value) {
      std::string text(length, '0');
      for (std::size_t at = length, rest = value; rest != 0; rest /= 10) {
        text[--at] = static_cast<char>('0' + rest % 10);
      }
      prefixes.push_back({.Text = text, .Index = kFastOffset[length] + value});
    }
  }
  return prefixes;
}

// Fails on any disagreement; returns whether the table answered.
bool Agrees(const Prefix& prefix, const std::string& local) {
  const std::string text = prefix.Text + " " + local;
  // The local number's digits in the last bytes of a word, as a reader loads them.
  std::array<char, 16> bytes{};
  bytes.fill('x');
  std::memcpy(bytes.data() + 16 - local.size(), local.data(), local.size());
  std::uint64_t word;
  std::memcpy(&word, bytes.data() + 8, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  bool decided = false;
  for (const bool e164 : {false, true}) {
    std::array<char, 24> out{};
    std::array<char, kMaxFastOutput> expectedOut{};
    const FastRewrite word_answer =
        AnswerFastWord(prefix.Index, local.size(), word, e164, out.data());
    const FastRewrite expected = TryFastRewrite(text, e164, expectedOut.data());
    decided = word_answer.Decided;
    if (!word_answer.Decided) continue;
    EXPECT_TRUE(expected.Decided) << '"' << text << '"';
    if (!expected.Decided) continue;
    EXPECT_EQ(word_answer.Outcome, expected.Outcome) << '"' << text << '"';
    EXPECT_EQ(std::string_view(out.data(), word_answer.Length),
              std::string_view(expectedOut.data(), expected.Length))
        << '"' << text << '"' << e164;
    EXPECT_EQ(word_answer.NotValidToday, expected.NotValidToday) << '"' << text << '"';
    if (expected.Outcome == Outcome::Ambiguous) {
      EXPECT_EQ(word_answer.TodaysType, expected.TodaysType) << '"' << text << '"';
    }
  }
  return decided;
}

// Local numbers of length digits that do not begin with 0: the ends of the
// length, the bands' edges of the length, and count random ones.
std::vector<std::string> LocalsOf(std::size_t length, std::mt19937_64& random, int count) {
  std::string first(length, '0');
  first[0] = '1';
  std::vector<std::string> locals = {first, std::string(length, '9'), std::string(length, '5')};
  for (const std::string& edge : plan_samples::BandEdgeLocalNumbers()) {
    if (edge.size() == length) locals.push_back(edge);
  }
  for (int i = 0; i < count; ++i) {
    std::string local(1, static_cast<char>('1' + random() % 9));
    while (local.size() < length) local += static_cast<char>('0' + random() % 10);
    locals.push_back(local);
  }
  return locals;
}

TEST(FastWordTest, EveryPrefixAtEveryLengthWithTheBandEdges) {
  std::mt19937_64 random(20010701);
  std::size_t decided = 0;
  for (const Prefix& prefix : EveryPrefix()) {
    for (std::size_t length = 1; length + prefix.Text.size() + 1 <= kMaxFastForm; ++length) {
      for (const std::string& local : LocalsOf(length, random, 3)) {
        decided += Agrees(prefix, local) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(decided, 10000u);
}

TEST(FastWordTest, RandomLocalNumbersOfThePlansPrefixes) {
  std::mt19937_64 random(1);
  std::vector<Prefix> plan;
  for (const Prefix& prefix : EveryPrefix()) {
    for (const std::string& known : plan_samples::EveryPlanPrefix()) {
      if (known == prefix.Text) plan.push_back(prefix);
    }
  }
  ASSERT_GT(plan.size(), 40u);
  std::size_t decided = 0;
  for (const Prefix& prefix : plan) {
    for (std::size_t length = 1; length + prefix.Text.size() + 1 <= kMaxFastForm; ++length) {
      for (const std::string& local : LocalsOf(length, random, 2000)) {
        decided += Agrees(prefix, local) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(decided, 100000u);
}

TEST(FastWordTest, TheCommonFormIsAnswered) {
  const std::vector<Prefix> prefixes = EveryPrefix();
  const auto find = [&prefixes](std::string_view text) {
    for (const Prefix& prefix : prefixes) {
      if (prefix.Text == text) return prefix;
    }
    return Prefix{};
  };
  EXPECT_TRUE(Agrees(find("0814"), "20001"));
  EXPECT_TRUE(Agrees(find("087"), "499998"));
  EXPECT_TRUE(Agrees(find("0905"), "123456"));
  EXPECT_TRUE(Agrees(find("02"), "1234567"));
  EXPECT_TRUE(Agrees(find("0999"), "12345"));
}

}  // namespace
}  // namespace renumbering
