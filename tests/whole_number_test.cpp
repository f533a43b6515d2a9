#include "renumbering/whole_number.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace renumbering {
namespace {

using namespace std::string_literals;

std::string National(const NationalNumber& number) {
  NumberText buffer;
  return std::string(FormatNational(number, buffer));
}

std::string E164(const NationalNumber& number) {
  NumberText buffer;
  return std::string(FormatE164(number, buffer));
}

// --- Numbers that read --------------------------------------------------------

struct ReadCase {
  std::string Text;
  renumbering::Outcome Outcome;
  std::string OldNumber;  // as read, prefix and local number split by a blank
  std::string NewNational;
  std::string NewE164;
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << '"' << c.Text << '"'; }
};

class ReadsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsTest, ReadsSplitsAndConverts) {
  const ReadCase& c = GetParam();
  const WholeConversion conversion = ConvertWholeNumber(c.Text);
  EXPECT_EQ(conversion.Failure, ReadFailure::None);
  EXPECT_EQ(conversion.Outcome, c.Outcome);
  EXPECT_EQ(National(conversion.OldNumber), c.OldNumber);
  EXPECT_EQ(ReadWholeNumber(c.Text).Number, conversion.OldNumber);
  if (c.Outcome == Outcome::Unknown) {
    EXPECT_EQ(conversion.NewNumber.Length, 0);
  } else {
    EXPECT_EQ(National(conversion.NewNumber), c.NewNational);
    EXPECT_EQ(E164(conversion.NewNumber), c.NewE164);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryNotation, ReadsTest,
    testing::Values(
        ReadCase{"0814 20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"0814/20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"0814-20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"0814 / 20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"(0814) 20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"(0814)20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"0814 20 001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"0814 20-001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"081420001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"+421 814 20001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"+421814 20001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"+42181420001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"00421 814 20001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"0042181420001", Outcome::Converted, "0814 20001", "037 6320001", "+421376320001"},
        ReadCase{"+421 (0) 814 20001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"+421(0)81420001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"00421 (0) 814 20001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"+421 (814) 20001", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        ReadCase{"  0814 20001\t", Outcome::Converted, "0814 20001", "037 6320001",
                 "+421376320001"},
        // Band edges of the lengthened local numbers, both ends excluded.
        ReadCase{"0814 20000", Outcome::Converted, "0814 20000", "037 20000", "+4213720000"},
        ReadCase{"0814 39998", Outcome::Converted, "0814 39998", "037 6339998", "+421376339998"},
        ReadCase{"0814 39999", Outcome::Converted, "0814 39999", "037 39999", "+4213739999"},
        ReadCase{"0814 400001", Outcome::Converted, "0814 400001", "037 6400001", "+421376400001"},
        ReadCase{"087 30001", Outcome::Converted, "087 30001", "037 7330001", "+421377330001"},
        ReadCase{"087 499998", Outcome::Converted, "087 499998", "037 7499998", "+421377499998"},
        ReadCase{"087 499999", Outcome::Converted, "087 499999", "037 499999", "+42137499999"},
        // Ten digits are the most a number of the plan has.
        ReadCase{"0814 200012", Outcome::Converted, "0814 200012", "037 200012", "+42137200012"},
        ReadCase{"0814 " + std::string(100, ' ') + "2", Outcome::Converted, "0814 2", "037 2",
                 "+421372"},
        // With no separation the longest prefix of the plan is taken: local
        // numbers never begin with 0.
        ReadCase{"070912345", Outcome::Converted, "0709 12345", "031 12345", "+4213112345"},
        ReadCase{"0709 12345", Outcome::Converted, "0709 12345", "031 12345", "+4213112345"},
        ReadCase{"075412345", Outcome::Converted, "07 5412345", "02 5412345", "+42125412345"},
        ReadCase{"0905123456", Outcome::Mobile, "0905 123456", "0905 123456", "+421905123456"},
        ReadCase{"037 6320001", Outcome::AlreadyNew, "037 6320001", "037 6320001", "+421376320001"},
        ReadCase{"+421 2 5412 3456", Outcome::AlreadyNew, "02 54123456", "02 54123456",
                 "+421254123456"},
        // A separated prefix outside the plan is the writer's, and unknown.
        ReadCase{"0999 12345", Outcome::Unknown, "0999 12345", "", ""},
        ReadCase{"814 20001", Outcome::Unknown, "814 20001", "", ""},
        ReadCase{"0 814 20001", Outcome::Unknown, "0 81420001", "", ""},
        ReadCase{"0000 1234", Outcome::Unknown, "0000 1234", "", ""},
        // No separation and no prefix of the plan: no split at all.
        ReadCase{"099912345", Outcome::Unknown, "099912345", "", ""},
        ReadCase{"0700123", Outcome::Unknown, "0700123", "", ""}));

// --- Texts refused, each with its reason --------------------------------------

struct RefusedCase {
  std::string Text;
  ReadFailure Failure;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << '"' << c.Text.substr(0, 40) << '"';
  }
};

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, IsUnreadableWithItsReason) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(ReadWholeNumber(c.Text).Failure, c.Failure);
  const WholeConversion conversion = ConvertWholeNumber(c.Text);
  EXPECT_EQ(conversion.Outcome, Outcome::Unreadable);
  EXPECT_EQ(conversion.Failure, c.Failure);
  EXPECT_FALSE(FailureReason(c.Failure).empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryReason, RefusedTest,
    testing::Values(RefusedCase{"", ReadFailure::Empty}, RefusedCase{" \t ", ReadFailure::Empty},
                    RefusedCase{"0814 2OOO1", ReadFailure::Letters},
                    RefusedCase{"tel. 0814 20001", ReadFailure::Letters},
                    RefusedCase{"0814.20001", ReadFailure::Letters},
                    RefusedCase{"0814\r20001", ReadFailure::Letters},
                    RefusedCase{"0814 20001\n", ReadFailure::Letters},
                    RefusedCase{"0814\0"s
                                "20001",
                                ReadFailure::Letters},
                    RefusedCase{"0814 \xC3\xA1", ReadFailure::Letters},
                    RefusedCase{"0814 \xFF", ReadFailure::Letters},
                    RefusedCase{"++421 814 20001", ReadFailure::TwoPlusSigns},
                    RefusedCase{"+421 +814 20001", ReadFailure::TwoPlusSigns},
                    RefusedCase{"0814 +20001", ReadFailure::TwoPlusSigns},
                    RefusedCase{"0814", ReadFailure::NoLocalNumber},
                    RefusedCase{"0709", ReadFailure::NoLocalNumber},
                    RefusedCase{"(0814)", ReadFailure::NoLocalNumber},
                    RefusedCase{"+421 814", ReadFailure::NoLocalNumber},
                    RefusedCase{"+421", ReadFailure::NoLocalNumber},
                    RefusedCase{"+421 (0)", ReadFailure::NoLocalNumber},
                    RefusedCase{"+420 2 1234 5678", ReadFailure::ForeignCountryCode},
                    RefusedCase{"00420 2 1234 5678", ReadFailure::ForeignCountryCode},
                    RefusedCase{"+42 1814 20001", ReadFailure::ForeignCountryCode},
                    RefusedCase{"+1 555 0100", ReadFailure::ForeignCountryCode},
                    RefusedCase{"08142000123", ReadFailure::TooManyDigits},
                    RefusedCase{"+421 814 2000123", ReadFailure::TooManyDigits},
                    RefusedCase{std::string(100000, '1'), ReadFailure::TooManyDigits},
                    RefusedCase{std::string(1000, '1') + "x", ReadFailure::Letters},
                    RefusedCase{"0814 020001", ReadFailure::Malformed},
                    RefusedCase{"07 0912345", ReadFailure::Malformed},
                    RefusedCase{"+421 0814 20001", ReadFailure::Malformed},
                    RefusedCase{"0814//20001", ReadFailure::Malformed},
                    RefusedCase{"0814 - / 20001", ReadFailure::Malformed},
                    RefusedCase{"-0814 20001", ReadFailure::Malformed},
                    RefusedCase{"0814 20001-", ReadFailure::Malformed},
                    RefusedCase{"(0814 20001", ReadFailure::Malformed},
                    RefusedCase{"0814) 20001", ReadFailure::Malformed},
                    RefusedCase{"((0814)) 20001", ReadFailure::Malformed},
                    RefusedCase{"(08 14) 20001", ReadFailure::Malformed},
                    RefusedCase{"08(14) 20001", ReadFailure::Malformed},
                    RefusedCase{"0814 (20001)", ReadFailure::Malformed},
                    RefusedCase{"()0814 20001", ReadFailure::Malformed},
                    RefusedCase{"+(421) 814 20001", ReadFailure::Malformed},
                    RefusedCase{"+(421)814 20001", ReadFailure::Malformed},
                    RefusedCase{"+(420) 2 1234567", ReadFailure::Malformed},
                    RefusedCase{"(00421) 814 20001", ReadFailure::Malformed},
                    RefusedCase{"(00420) 2 1234567", ReadFailure::Malformed},
                    RefusedCase{"+", ReadFailure::Malformed},
                    RefusedCase{"/", ReadFailure::Malformed}));

}  // namespace
}  // namespace renumbering
