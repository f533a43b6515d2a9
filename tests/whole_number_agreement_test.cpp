// ConvertWholeNumber gives exactly ConvertNumber's answer for the prefix and
// local number it reads, over every prefix of the tables with the band edges
// and over a large random set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "renumbering/whole_number.h"
#include "tests/plan_samples.h"

namespace renumbering {
namespace {

// Local numbers at and around every band edge, and some of every length.
std::vector<std::string> InterestingLocalNumbers() {
  std::vector<std::string> locals = plan_samples::BandEdgeLocalNumbers();
  for (const char* text : {"1", "9", "10", "99999", "100000", "999999", "1000000", "9999999",
                           "12345678", "99999999"}) {
    locals.emplace_back(text);
  }
  return locals;
}

void ExpectAgreement(std::string_view text) {
  const ReadNumber read = ReadWholeNumber(text);
  const WholeConversion conversion = ConvertWholeNumber(text);
  if (read.Failure != ReadFailure::None) {
    EXPECT_EQ(conversion.Outcome, Outcome::Unreadable) << text;
    EXPECT_EQ(conversion.Failure, read.Failure) << text;
    return;
  }
  EXPECT_EQ(conversion.OldNumber, read.Number) << text;
  const std::string_view prefix = read.Number.Prefix();
  const std::string_view local = read.Number.Local();
  const ConversionResult expected = ConvertNumber(prefix, local);
  switch (ClassifyPrefix(prefix)) {
    case PrefixClass::Old:
      EXPECT_EQ(conversion.Outcome, Outcome::Converted) << text;
      break;
    case PrefixClass::New:
      EXPECT_EQ(conversion.Outcome, Outcome::AlreadyNew) << text;
      break;
    case PrefixClass::Mobile:
      EXPECT_EQ(conversion.Outcome, Outcome::Mobile) << text;
      break;
    case PrefixClass::Unknown:
      EXPECT_EQ(conversion.Outcome, Outcome::Unknown) << text;
      EXPECT_EQ(conversion.NewNumber.Length, 0) << text;
      return;
  }
  EXPECT_EQ(conversion.NewNumber.Prefix(), expected.NewPrefix) << text;
  EXPECT_EQ(conversion.NewNumber.Local(), expected.NewLocalNumber) << text;
}

TEST(WholeNumberAgreementTest, EveryPrefixWithTheBandEdges) {
  for (const std::string& prefix : plan_samples::EveryPlanPrefix()) {
    for (const std::string& local : InterestingLocalNumbers()) {
      SCOPED_TRACE(prefix + " " + local);
      for (const std::string& text :
           {prefix + " " + local, prefix + local, prefix + "/" + local, "(" + prefix + ") " + local,
            "+421 " + prefix.substr(1) + " " + local}) {
        ExpectAgreement(text);
        // Within kMaxNationalDigits, every written form reads the same split.
        if (prefix.size() + local.size() <= kMaxNationalDigits) {
          const ReadNumber read = ReadWholeNumber(text);
          EXPECT_EQ(read.Failure, ReadFailure::None) << text;
          EXPECT_EQ(read.Number.Prefix(), prefix) << text;
          EXPECT_EQ(read.Number.Local(), local) << text;
        }
      }
    }
  }
}

TEST(WholeNumberAgreementTest, RandomTexts) {
  std::mt19937_64 random(20010701);
  constexpr std::string_view kAlphabet = "0123456789012345678907777888899999  /-()+x";
  const std::vector<std::string> prefixes = plan_samples::EveryPlanPrefix();
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (random() % 2 == 0) text = prefixes[random() % prefixes.size()];
    const std::size_t length = random() % 14;
    for (std::size_t j = 0; j < length; ++j) text += kAlphabet[random() % kAlphabet.size()];
    ExpectAgreement(text);
  }
}

}  // namespace
}  // namespace renumbering
