// ConvertWholeNumber gives exactly ConvertNumber's answer for the prefix and
// local number it reads, over every prefix of the tables with the band edges
// and over a large random set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "renumbering/renumbering.h"
#include "renumbering/todays_plan.h"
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

std::string_view AllDigits(const NationalNumber& number) {
  return {number.Digits.data(), number.Length};
}

// What each outcome promises, against ConvertNumber and the two plans' tables.
void ExpectAgreement(std::string_view text) {
  const ReadNumber read = ReadWholeNumber(text);
  const WholeConversion conversion = ConvertWholeNumber(text);
  if (read.Failure == ReadFailure::ForeignCountryCode) {
    EXPECT_EQ(conversion.Outcome, Outcome::Foreign) << text;
    return;
  }
  if (read.Failure != ReadFailure::None) {
    EXPECT_EQ(conversion.Outcome, Outcome::Unreadable) << text;
    EXPECT_EQ(conversion.Failure, read.Failure) << text;
    return;
  }
  const NationalNumber& old = conversion.OldNumber;
  const std::string_view digits = AllDigits(read.Number);
  switch (conversion.Outcome) {
    case Outcome::Converted: {
      // An old prefix with a local number of the old plan's, and no number
      // of today's plan in these digits as written.
      EXPECT_EQ(ClassifyPrefix(old.Prefix()), PrefixClass::Old) << text;
      EXPECT_EQ(AllDigits(old), digits) << text;
      EXPECT_GE(old.Local().size(), kMinOldLocalDigits) << text;
      const TodaysRange* today = FindTodaysNumber(digits);
      EXPECT_TRUE(today == nullptr ||
                  (read.Separated && today->PrefixLength != read.Number.PrefixLength &&
                   ClassifyPrefix(read.Number.Prefix()) == PrefixClass::Old))
          << text;
      const ConversionResult expected = ConvertNumber(old.Prefix(), old.Local());
      EXPECT_EQ(conversion.NewNumber.Prefix(), expected.NewPrefix) << text;
      EXPECT_EQ(conversion.NewNumber.Local(), expected.NewLocalNumber) << text;
      break;
    }
    case Outcome::Ambiguous:
      EXPECT_EQ(ClassifyPrefix(old.Prefix()), PrefixClass::Old) << text;
      EXPECT_NE(FindTodaysNumber(digits), nullptr) << text;
      EXPECT_EQ(ConvertWholeNumber(text, {.AmbiguousAsOld = true}).Outcome, Outcome::Converted)
          << text;
      break;
    case Outcome::AlreadyNew:
    case Outcome::Mobile:
      EXPECT_EQ(conversion.NewNumber, old) << text;
      EXPECT_EQ(AllDigits(old), digits) << text;
      // An old prefix only where no old local number fits ("0943 027389") or
      // the writer separated no old prefix ("09699917 40").
      EXPECT_TRUE(ClassifyPrefix(old.Prefix()) != PrefixClass::Old || old.Local().front() == '0' ||
                  (read.Separated && read.Number.PrefixLength != old.PrefixLength &&
                   ClassifyPrefix(read.Number.Prefix()) != PrefixClass::Old))
          << text;
      break;
    case Outcome::Unknown:
      EXPECT_EQ(conversion.NewNumber.Length, 0) << text;
      EXPECT_EQ(conversion.OldNumber, read.Number) << text;
      break;
    case Outcome::Unreadable:
      EXPECT_TRUE(conversion.Failure == ReadFailure::LocalTooShort ||
                  conversion.Failure == ReadFailure::WrongLength)
          << text;
      break;
    case Outcome::Foreign:
      ADD_FAILURE() << text;
      break;
  }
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

// The look-up of today's numbers gives what a scan of the plan's ranges
// gives: every start of five digits and some that are not digits, at every
// length, followed by digits of either end.
TEST(WholeNumberAgreementTest, TodaysNumberAsTheScanOfThePlan) {
  const auto scan = [](std::string_view digits) -> const TodaysRange* {
    for (const TodaysRange& range : TodaysPlan) {
      if (digits.size() == range.NationalLength && MatchesLead(range.Lead, digits)) return &range;
    }
    return nullptr;
  };
  std::size_t found = 0;
  const auto expect = [&](const std::string& digits) {
    const TodaysRange* today = FindTodaysNumber(digits);
    EXPECT_EQ(today, scan(digits)) << digits;
    found += today != nullptr ? 1 : 0;
  };
  for (int start = 0; start < 100000; ++start) {
    std::string digits = std::to_string(100000 + start).substr(1);
    for (std::size_t length = 0; length <= kMaxNationalDigits + 2; ++length) {
      for (const char fill : {'0', '9'}) {
        std::string number = digits.substr(0, length);
        number.resize(length, fill);
        expect(number);
      }
    }
  }
  for (const char* text : {"", "0", "0x", "09x5123456", "0950x23456", "095512345x", "0 95512345",
                           "09551234567", "+421955123",
                           "\xff"
                           "955123456"}) {
    expect(text);
  }
  EXPECT_GT(found, 1000u);
}

// The look-up of the tables' prefixes gives what scans of the tables give:
// every text of up to five digits and some that are not digits.
TEST(WholeNumberAgreementTest, PrefixesAsTheScansOfTheTables) {
  const auto row = [](std::string_view prefix) -> const RenumberingRow* {
    for (const RenumberingRow& r : RenumberingTable) {
      if (r.OldPrefix == prefix) return &r;
    }
    return nullptr;
  };
  const auto in = [](const auto& table, std::string_view prefix) {
    for (const std::string_view p : table) {
      if (p == prefix) return true;
    }
    return false;
  };
  std::size_t old = 0;
  const auto expect = [&](const std::string& prefix) {
    const RenumberingRow* found = FindRenumberingRow(prefix);
    EXPECT_EQ(found, row(prefix)) << prefix;
    EXPECT_EQ(IsNewPrefix(prefix), in(NewPrefixes, prefix)) << prefix;
    EXPECT_EQ(IsMobilePrefix(prefix), in(MobilePrefixes, prefix)) << prefix;
    const PrefixClass kind = found != nullptr             ? PrefixClass::Old
                             : in(NewPrefixes, prefix)    ? PrefixClass::New
                             : in(MobilePrefixes, prefix) ? PrefixClass::Mobile
                                                          : PrefixClass::Unknown;
    EXPECT_EQ(ClassifyPrefix(prefix), kind) << prefix;
    old += found != nullptr ? 1 : 0;
  };
  for (std::size_t length = 0; length <= 5; ++length) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < length; ++i) count *= 10;
    for (std::size_t value = 0; value < count; ++value) {
      std::string prefix = std::to_string(value);
      if (prefix.size() > length) continue;
      expect(std::string(length - prefix.size(), '0') + prefix);
    }
  }
  for (const char* text : {"0x", "08x4", "+814", " 0814", "0814 ", "O814",
                           "\xff"
                           "814"}) {
    expect(text);
  }
  expect(std::string("07\0", 3));
  EXPECT_EQ(old, RenumberingTable.size());
}

}  // namespace
}  // namespace renumbering
