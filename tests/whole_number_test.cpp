/*
 * Checks how a written telephone number is read, split into prefix and local number, and carried
 * from the old numbering plan into the new one. Tables of texts with expected results feed the
 * parameterized tests: ReadWholeNumber is asked for the split alone, ConvertWholeNumber for the
 * outcome, the failure reason and the new number. Further tests hold the tables of the two plans
 * against each other and against the constants derived from them. A text the old and today's plan
 * both have is expected as Ambiguous, and a conversion option then decides it. The tests share no
 * changing state and can run in any order.
 */
#include "renumbering/whole_number.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "renumbering/todays_plan.h"

namespace renumbering {
namespace {

using namespace std::string_literals;

// Builds a std::string of its own from the formatted text, because the buffer passed to the
// formatter ends with this function.
std::string National(const NationalNumber& number) {
  NumberText buffer;
  return std::string(FormatNational(number, buffer));
}

// Like National, but in the international form, where the leading 0 of the prefix gives way to
// "+421": 037 6320001 becomes +421376320001.
std::string E164(const NationalNumber& number) {
  NumberText buffer;
  return std::string(FormatE164(number, buffer));
}

// --- Numbers that read --------------------------------------------------------

struct ReadCase {
  std::string Text;
  // Written with its namespace because the field bears the name of its type; an unqualified type
  // name would change its meaning inside the struct, which GCC rejects.
  renumbering::Outcome Outcome;
  std::string OldNumber;  // as read, prefix and local number split by a blank
  // Left empty in the rows expected as Unknown, as the test then asks for a new number of length 0
  // and doesn't compare the texts.
  std::string NewNational;
  std::string NewE164;
  // GoogleTest finds this by argument-dependent lookup when it names a parameter. Without it a
  // failing row would be shown as the raw bytes of the struct.
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << '"' << c.Text << '"'; }
};

class ReadsTest : public testing::TestWithParam<ReadCase> {};

// Runs one text through the conversion and compares the split, the outcome and both spellings of
// the new number. "0814/20001" must give the old number "0814 20001", the outcome Converted and
// then "037 6320001".
TEST_P(ReadsTest, ReadsSplitsAndConverts) {
  const ReadCase& c = GetParam();
  const WholeConversion conversion = ConvertWholeNumber(c.Text);
  // Holds for the Unknown rows too: such a text was read without trouble, and it is only its
  // prefix that the plan doesn't have.
  EXPECT_EQ(conversion.Failure, ReadFailure::None);
  EXPECT_EQ(conversion.Outcome, c.Outcome);
  EXPECT_EQ(National(conversion.OldNumber), c.OldNumber);
  // Reading alone must split the text just as the conversion did, so the two entry points can't
  // drift apart.
  EXPECT_EQ(ReadWholeNumber(c.Text).Number, conversion.OldNumber);
  // Only Unknown leaves the new number empty in this table. Mobile and AlreadyNew rows carry the
  // number they were read as, so their expected new number repeats the old one.
  if (c.Outcome == Outcome::Unknown) {
    EXPECT_EQ(conversion.NewNumber.Length, 0);
  } else {
    EXPECT_EQ(National(conversion.NewNumber), c.NewNational);
    EXPECT_EQ(E164(conversion.NewNumber), c.NewE164);
  }
}

// A local number inside a band gets digits put before it. 20001 lies between 20000 and 39999, so
// under 0814 it becomes 63 and 20001, under 037; 087 30001 gets 73 instead. 400001 gets the single
// digit 6 or 7, and 200012, between the bands, keeps its digits while the prefix still changes. In
// joined digits, "075412345" splits after 07 as no longer prefix fits, while "0700123" stays
// whole: after 07 the local number would begin with 0.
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
        ReadCase{"0814 " + std::string(100, ' ') + "20001", Outcome::Converted, "0814 20001",
                 "037 6320001", "+421376320001"},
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
        ReadCase{"0 814 20001", Outcome::Unknown, "0 81420001", "", ""},
        ReadCase{"0000 1234", Outcome::Unknown, "0000 1234", "", ""},
        // No separation and no prefix of the plan: no split at all.
        ReadCase{"099912345", Outcome::Unknown, "099912345", "", ""},
        ReadCase{"0700123", Outcome::Unknown, "0700123", "", ""}));

// --- Texts refused, each with its reason --------------------------------------

struct RefusedCase {
  // Held as std::string, not as a C string, so that a text can contain a NUL character and still
  // be passed on whole.
  std::string Text;
  ReadFailure Failure;
  // Cut to 40 characters because one row is 100000 digits long and would otherwise fill the test
  // output with its name.
  friend void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << '"' << c.Text.substr(0, 40) << '"';
  }
};

class RefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTest, IsUnreadableWithItsReason) {
  // These two reasons are found by the conversion and not by the reading. "0814 2000" splits
  // cleanly into 0814 and 2000, but four digits are fewer than an old local number has. The
  // general checks further down would demand the same failure from ReadWholeNumber, so these rows
  // are handled here and return.
  if (GetParam().Failure == ReadFailure::LocalTooShort ||
      GetParam().Failure == ReadFailure::WrongLength) {
    // The reading is fine; the plan has no such number.
    EXPECT_EQ(ReadWholeNumber(GetParam().Text).Failure, ReadFailure::None);
    EXPECT_EQ(ConvertWholeNumber(GetParam().Text).Failure, GetParam().Failure);
    // A length the plan doesn't have counts as Unreadable, not as Unknown, although the split
    // itself worked.
    EXPECT_EQ(ConvertWholeNumber(GetParam().Text).Outcome, Outcome::Unreadable);
    return;
  }
  const RefusedCase& c = GetParam();
  // For the remaining reasons the reading already fails, and the conversion must pass that same
  // reason on unchanged.
  EXPECT_EQ(ReadWholeNumber(c.Text).Failure, c.Failure);
  const WholeConversion conversion = ConvertWholeNumber(c.Text);
  EXPECT_EQ(conversion.Outcome, Outcome::Unreadable);
  EXPECT_EQ(conversion.Failure, c.Failure);
  // Each reason that gets here needs a text to show to the user, so a new enumerator without one
  // fails as soon as it has a row.
  EXPECT_FALSE(FailureReason(c.Failure).empty());
}

// Letters stands for any character that isn't part of a number's notation, including line ends,
// NUL and broken UTF-8. It wins over TooManyDigits: 1000 ones followed by "x" are Letters, so the
// digit count mustn't end the scan early. Digits are counted with the national 0, so "+421 814
// 2000123" has eleven. The literal with \0 needs its s suffix, or the string would end at the NUL,
// and the literals are broken after a hex escape because the escape would otherwise swallow the
// digits that follow.
INSTANTIATE_TEST_SUITE_P(
    EveryReason, RefusedTest,
    testing::Values(RefusedCase{"", ReadFailure::Empty}, RefusedCase{" \t ", ReadFailure::Empty},
                    RefusedCase{"0814 2OOO1", ReadFailure::Letters},
                    RefusedCase{"tel. 0814 20001", ReadFailure::Letters},
                    RefusedCase{"0814\r20001", ReadFailure::Letters},
                    RefusedCase{"0814 20001\n", ReadFailure::Letters},
                    RefusedCase{"0814\0"s
                                "20001",
                                ReadFailure::Letters},
                    RefusedCase{"0814 \xC3\xA1", ReadFailure::Letters},
                    RefusedCase{"0814\xC2"
                                "20001",
                                ReadFailure::Letters},
                    RefusedCase{"0814\xE2\x80\x92"
                                "20001",
                                ReadFailure::Letters},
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
                    // A range or an extension: joined, the digits would make
                    // up another number.
                    RefusedCase{"0814 20001-3", ReadFailure::RangeOrExtension},
                    RefusedCase{"0814 20001/2", ReadFailure::RangeOrExtension},
                    RefusedCase{"0814 20001 \xE2\x80\x93 3", ReadFailure::RangeOrExtension},
                    RefusedCase{"+421 814 20 00 1", ReadFailure::RangeOrExtension},
                    RefusedCase{"0814 2 0001", ReadFailure::Malformed},
                    // Shorter than any local number of the old plan.
                    RefusedCase{"0814 1", ReadFailure::LocalTooShort},
                    RefusedCase{"0814 2000", ReadFailure::LocalTooShort},
                    RefusedCase{"0814 " + std::string(100, ' ') + "2", ReadFailure::LocalTooShort},
                    RefusedCase{"037 12", ReadFailure::LocalTooShort},
                    // Prefixes of today's plan only, with a local number of
                    // another length.
                    RefusedCase{"0917 12345", ReadFailure::WrongLength},
                    RefusedCase{"0800 12345", ReadFailure::WrongLength},
                    RefusedCase{"(+421814) 20001", ReadFailure::Malformed},
                    RefusedCase{"+", ReadFailure::Malformed},
                    RefusedCase{"/", ReadFailure::Malformed}));

// --- Today's plan beside the old one ----------------------------------------

TEST(TodaysPlanTest, HoldsTheNewPrefixesAndTheMobileNetworksOf2001) {
  // A number that has been converted must be one of today's, so each new prefix has to exist in
  // today's plan as a fixed line, both alone and as the start of a full number.
  for (const std::string_view prefix : NewPrefixes) {
    const TodaysRange* range = FindTodaysPrefix(prefix);
    ASSERT_NE(range, nullptr) << prefix;
    EXPECT_EQ(range->Type, NumberType::FixedLine) << prefix;
    // Fills the prefix up to ten digits: "02" gets eight twos and "037" gets seven. The
    // subtraction is unsigned, so a prefix may not be longer than ten characters.
    const std::string number = std::string(prefix) + std::string(10 - prefix.size(), '2');
    // Asserted before the next line dereferences a second lookup of the same number.
    ASSERT_NE(FindTodaysNumber(number), nullptr) << number;
    EXPECT_EQ(FindTodaysNumber(number)->Type, NumberType::FixedLine) << prefix;
  }
  // The mobile prefixes are checked on their own only; whether a whole number is found depends on
  // its length, as the cases after the loop show.
  for (const std::string_view prefix : MobilePrefixes) {
    ASSERT_NE(FindTodaysPrefix(prefix), nullptr) << prefix;
    EXPECT_EQ(FindTodaysPrefix(prefix)->Type, NumberType::Mobile) << prefix;
  }
  // 0917 is in the plan with six digits after it. With five digits, or as 0913, the lookup must
  // find nothing.
  EXPECT_EQ(FindTodaysNumber("0917123456")->Type, NumberType::Mobile);
  EXPECT_EQ(FindTodaysNumber("091712345"), nullptr);
  EXPECT_EQ(FindTodaysNumber("0913123456"), nullptr);
  // 091 is an old prefix but not one of today's. That is why a separated "091 5123456" can be
  // converted in the plan cases below without being ambiguous.
  EXPECT_EQ(FindTodaysPrefix("091"), nullptr);
  // This range has eight digits in all, so the same lead followed by six more digits, as on the
  // next line, is not a number.
  EXPECT_EQ(FindTodaysNumber("09090123")->Type, NumberType::Pager);
  EXPECT_EQ(FindTodaysNumber("0909012345"), nullptr);
  // Shows that a range can be narrower than its first four digits: after 0601 a 5 is in the plan
  // and a 6 isn't.
  EXPECT_EQ(FindTodaysNumber("0601612345"), nullptr);
  EXPECT_EQ(FindTodaysNumber("0601512345")->Type, NumberType::FixedLine);
}

// Every lead is well formed, and no number is in two ranges: the digits of
// each range's shortest and longest numbers are found in it alone.
TEST(TodaysPlanTest, RangesAreWellFormedAndApart) {
  // A lead consists of digits and bracketed sets such as [4-6]. The checks here cover its spelling
  // and its lengths before the second loop relies on MatchesLead.
  for (const TodaysRange& range : TodaysPlan) {
    const std::string_view lead = range.Lead;
    std::size_t depth = 0;
    for (const char c : lead) {
      // Raised before the check and lowered after it, so both brackets count as inside. In "[4-6]"
      // the hyphen is met at depth 1 and passes; outside brackets it is met at depth 0 and fails.
      depth += c == '[' ? 1 : 0;
      EXPECT_TRUE((c >= '0' && c <= '9') || c == '[' || c == ']' || (c == '-' && depth == 1))
          << lead;
      depth -= c == ']' ? 1 : 0;
      // Catches nested brackets, which reach depth 2, and also a "]" without its "[": the unsigned
      // depth then wraps from 0 to its largest value.
      EXPECT_LE(depth, 1u) << lead;
    }
    EXPECT_EQ(depth, 0u) << lead;
    // Equality is allowed, for a lead that fixes every digit of its number. The prefix on the next
    // line must be strictly shorter, so that at least one local digit remains.
    EXPECT_LE(LeadLength(lead), range.NationalLength) << lead;
    EXPECT_LT(range.PrefixLength, range.NationalLength) << lead;
    EXPECT_LE(range.NationalLength, kMaxNationalDigits) << lead;
  }
  // Every number of ten digits or fewer that begins with 0 and some lead:
  // walked by its first five digits, the rest 0s and 9s.
  for (std::size_t length = 6; length <= kMaxNationalDigits; ++length) {
    // Counts through the four digits after the leading 0. Lengths start at 6 so that at least one
    // filled digit follows these five, and each length gives 20000 numbers to try.
    for (int head = 0; head < 10000; ++head) {
      // The two fills stand for the lowest and the highest number that begins with these five
      // digits.
      for (const char fill : {'0', '9'}) {
        std::string digits(length, fill);
        digits[0] = '0';
        // Writes head from right to left into positions 4 down to 1, with leading zeros. For 9171
        // that puts 1, 7, 1 and 9 in place and gives "09171"; for 42 it gives "00042". Position 0
        // keeps its 0.
        for (std::size_t at = 5, rest = static_cast<std::size_t>(head); at > 1; rest /= 10) {
          digits[--at] = static_cast<char>('0' + rest % 10);
        }
        std::size_t holders = 0;
        for (const TodaysRange& range : TodaysPlan) {
          // Adds 1 for each range that holds the number. The length is compared first, so
          // MatchesLead is asked only about numbers of the range's own length.
          holders += digits.size() == range.NationalLength && MatchesLead(range.Lead, digits);
        }
        // No range at all is fine, since the plan has gaps. Two would leave the type of the number
        // undecided.
        EXPECT_LE(holders, 1u) << digits;
      }
    }
  }
}

// Ties the constant kMinOldLocalDigits to the rule table it is derived from. If a band with a
// shorter start is added to the table, this test fails until the constant follows.
TEST(TodaysPlanTest, TheShortestOldLocalNumberIsTheShortestBandsStart) {
  // A start value above any digit count the rules can give, so the first rule replaces it.
  std::size_t shortest = 99;
  for (const LocalNumberRule& rule : LocalNumberRules) {
    // Above is itself outside the band, so the band starts one higher: 20000 gives 20001, five
    // digits. The 1 matters where the digit count changes, as 9999 would have four digits but its
    // band would start at 10000.
    shortest = std::min(shortest, std::to_string(rule.Above + 1).size());
  }
  EXPECT_EQ(kMinOldLocalDigits, shortest);
  // Every old prefix: one digit fewer is refused, the shortest converts.
  for (const RenumberingRow& row : RenumberingTable) {
    const std::string prefix(row.OldPrefix);
    // The local number is made of ones because one that begins with 0 would be Malformed and never
    // get as far as the length check.
    const WholeConversion tooShort =
        ConvertWholeNumber(prefix + " " + std::string(kMinOldLocalDigits - 1, '1'));
    EXPECT_EQ(tooShort.Failure, ReadFailure::LocalTooShort) << prefix;
    const WholeConversion shortest =
        ConvertWholeNumber(prefix + " " + std::string(kMinOldLocalDigits, '1'));
    // Must hold for prefixes such as 0944 as well, which are also mobile prefixes of today: with
    // so few local digits the number is too short for today's plan, so it is not Ambiguous.
    EXPECT_EQ(shortest.Outcome, Outcome::Converted) << prefix;
  }
}

struct PlanCase {
  std::string Text;
  renumbering::Outcome Outcome;
  // Empty in the Unknown row, where the empty new number must also format to an empty text.
  std::string Written;  // FormatAsWritten of NewNumber; for Ambiguous the old number read
  friend void PrintTo(const PlanCase& c, std::ostream* out) { *out << '"' << c.Text << '"'; }
};

class PlanTest : public testing::TestWithParam<PlanCase> {};

// Checks the answer in the form the writer used, as ReadsTest does not: conversion.Form carries
// "+421", "00421" or national into FormatAsWritten. It then repeats the conversion with
// AmbiguousAsOld and compares the two results.
TEST_P(PlanTest, ReadsAgainstBothPlans) {
  const PlanCase& c = GetParam();
  const WholeConversion conversion = ConvertWholeNumber(c.Text);
  EXPECT_EQ(conversion.Outcome, c.Outcome) << ReasonOf(conversion.Outcome, conversion.Failure);
  NumberText buffer;
  // An ambiguous number isn't converted, so the number as read under the old plan is compared
  // instead. The reference points into conversion, which lives to the end of the test.
  const NationalNumber& shown =
      c.Outcome == Outcome::Ambiguous ? conversion.OldNumber : conversion.NewNumber;
  EXPECT_EQ(FormatAsWritten(shown, conversion.Form, buffer), c.Written);
  if (c.Outcome == Outcome::Ambiguous) {
    // The reason names the kind of number today's plan has it as.
    const std::string reason(ReasonOf(conversion));
    // Derived from how the row's text begins, with mobile as the rest. A new ambiguous row of
    // another kind must therefore be written nationally, or be given a branch here: one starting
    // with "+421" is expected to be mobile.
    const std::string kind = c.Text.starts_with("087")    ? "shared-cost number"
                             : c.Text.starts_with("096")  ? "universal access number"
                             : c.Text.starts_with("0819") ? "fixed-line number"
                                                          : "mobile number";
    EXPECT_EQ(reason, "ambiguous: old number or " + kind + " of today");
    // Taken as old on request: the old number's conversion.
    const WholeConversion old = ConvertWholeNumber(c.Text, {.AmbiguousAsOld = true});
    // With the option the old reading wins: 0951123456, read as 095 1123456, goes over to the new
    // prefix 055.
    EXPECT_EQ(old.Outcome, Outcome::Converted);
    EXPECT_EQ(old.OldNumber, conversion.OldNumber);
    // The row must exist, since the number has just been converted by its old prefix; the result
    // of the lookup is dereferenced without a check.
    EXPECT_EQ(old.NewNumber.Prefix(), FindRenumberingRow(conversion.OldNumber.Prefix())->NewPrefix);
  } else {
    // The option may touch nothing but ambiguous numbers, so the whole conversion is compared, not
    // just its outcome.
    EXPECT_EQ(ConvertWholeNumber(c.Text, {.AmbiguousAsOld = true}), conversion);
  }
}

// Where the writer puts a separator decides many of these rows. "0951 123456" is mobile, as 0951
// is no old prefix; "095 1123456" is old, as 095 is no prefix of today; joined, the same ten
// digits fit both and are Ambiguous. Likewise "0872913430" is Ambiguous but "0872 913 430" is
// today's alone. Groups needn't follow the plan's split: "0412 652 064" comes out as "041
// 2652064". The hex escapes end their literals so as not to take in the next digits.
INSTANTIATE_TEST_SUITE_P(TodayAndThen, PlanTest,
                         testing::Values(
                             // Mobile numbers of today that no old number reads as.
                             PlanCase{"0917 123 456", Outcome::Mobile, "0917 123456"},
                             PlanCase{"+421 940 123456", Outcome::Mobile, "+421 940 123456"},
                             PlanCase{"0905123456", Outcome::Mobile, "0905 123456"},
                             PlanCase{"0951 123456", Outcome::Mobile, "0951 123456"},
                             PlanCase{"0945123456", Outcome::Mobile, "0945 123456"},
                             PlanCase{"0800 123456", Outcome::AlreadyNew, "0800 123456"},
                             PlanCase{"+421 2 5412 3456", Outcome::AlreadyNew, "+421 2 54123456"},
                             // Both ways: 091 and 095 with seven digits, 0941 to 0944 with six.
                             PlanCase{"+421915123456", Outcome::Ambiguous, "+421 91 5123456"},
                             PlanCase{"0951123456", Outcome::Ambiguous, "095 1123456"},
                             PlanCase{"0944 123 456", Outcome::Ambiguous, "0944 123456"},
                             // 0941 is no mobile network of today: old only.
                             PlanCase{"0941123456", Outcome::Converted, "058 123456"},
                             // Today's numbers that are old ones too.
                             PlanCase{"0872913430", Outcome::Ambiguous, "087 2913430"},
                             PlanCase{"0964 250 075", Outcome::Ambiguous, "0964 250075"},
                             PlanCase{"0819 609 622", Outcome::Ambiguous, "0819 609622"},
                             // Today's only: a prefix no old one, grouped as
                             // the writer likes.
                             PlanCase{"0872 913 430", Outcome::AlreadyNew, "0872 913430"},
                             PlanCase{"0412 652 064", Outcome::AlreadyNew, "041 2652064"},
                             PlanCase{"0989 495 042", Outcome::AlreadyNew, "0989 495042"},
                             PlanCase{"0651 860 363", Outcome::AlreadyNew, "0651 860363"},
                             PlanCase{"+421 9090 123", Outcome::AlreadyNew, "+421 9090 123"},
                             PlanCase{"02 16 1234", Outcome::AlreadyNew, "02 161234"},
                             PlanCase{"041 16 12", Outcome::AlreadyNew, "041 1612"},
                             // 0913 is neither a mobile network of today nor
                             // an old prefix.
                             PlanCase{"0913 123456", Outcome::Unknown, ""},
                             PlanCase{"0913123456", Outcome::Converted, "051 3123456"},
                             // A separated old prefix that is no prefix of today: old only.
                             PlanCase{"091 5123456", Outcome::Converted, "051 5123456"},
                             PlanCase{"095 1123456", Outcome::Converted, "055 1123456"},
                             // Too short for today's plan: old only.
                             PlanCase{"0944 12345", Outcome::Converted, "053 12345"},
                             PlanCase{"091 712345", Outcome::Converted, "051 712345"},
                             // Spreadsheet and typing forms.
                             PlanCase{"0814\xC2\xA0"
                                      "20001",
                                      Outcome::Converted, "037 6320001"},
                             PlanCase{"0814\xA0"
                                      "20001",
                                      Outcome::Converted, "037 6320001"},
                             PlanCase{"0814 \xE2\x80\x93 20001", Outcome::Converted, "037 6320001"},
                             PlanCase{"0814\xE2\x80\x90"
                                      "20001",
                                      Outcome::Converted, "037 6320001"},
                             PlanCase{"0814\xE2\x80\x94"
                                      "20001",
                                      Outcome::Converted, "037 6320001"},
                             PlanCase{"0814.20001", Outcome::Converted, "037 6320001"},
                             PlanCase{"0814 20.001", Outcome::Converted, "037 6320001"},
                             PlanCase{"\xC2\xA0"
                                      "0814 20001\xC2\xA0",
                                      Outcome::Converted, "037 6320001"},
                             // International stays international, "+" or "00" as written.
                             PlanCase{"+421 814 20002", Outcome::Converted, "+421 37 6320002"},
                             PlanCase{"+42181420002", Outcome::Converted, "+421 37 6320002"},
                             PlanCase{"+421 (0) 814 20001", Outcome::Converted, "+421 37 6320001"},
                             PlanCase{"(+421) 814 20001", Outcome::Converted, "+421 37 6320001"},
                             PlanCase{"00421 814 20001", Outcome::Converted, "00421 37 6320001"},
                             PlanCase{"00 421 814 20001", Outcome::Converted, "00421 37 6320001"},
                             PlanCase{"00 421 (0) 87 400001", Outcome::Converted,
                                      "00421 37 7400001"}));

TEST(ForeignTest, ANumberOfAnotherCountryIsForeign) {
  // "+42 1814 20001" is foreign although its digits joined would begin with +421: the blank after
  // 42 ends the country code. Both "+" and "00" introduce one, and "+" may stand inside the
  // parentheses with it.
  for (const char* text : {"+420 2 1234 5678", "00420 2 1234 5678", "+42 1814 20001", "+1 555 0100",
                           "(+420) 212 345 678", "00 420 212 345 678"}) {
    const WholeConversion conversion = ConvertWholeNumber(text);
    // Foreign is an outcome of its own and not Unreadable, even though a failure reason comes with
    // it.
    EXPECT_EQ(conversion.Outcome, Outcome::Foreign) << text;
    EXPECT_EQ(conversion.Failure, ReadFailure::ForeignCountryCode) << text;
  }
}

// Numbers that lost their 0 are recognised by trying it: "81420001" becomes 081420001, which
// splits into 0814 and 20001. Without RestoreZero the conversion only reports this, and with it
// the number is converted.
TEST(MissingZeroTest, AnOldNumberWithoutItsZeroIsNamedSoAndRestoredOnRequest) {
  struct Case {
    const char* Text;
    const char* Restored;  // "" where no 0 helps
  };
  // The last two rows gain nothing from a 0. 0999 is no old prefix, and 02 5412 3456 is a number
  // of today rather than an old one.
  for (const Case c :
       {Case{"81420001", "037 6320001"}, Case{"814 20001", "037 6320001"},
        Case{"87400001", "037 7400001"}, Case{"99912345", ""}, Case{"2 5412 3456", ""}}) {
    const WholeConversion plain = ConvertWholeNumber(c.Text);
    // Naming the missing 0 doesn't change the outcome, so the caller has to look at Failure to
    // tell these numbers from others that are Unknown.
    EXPECT_EQ(plain.Outcome, Outcome::Unknown) << c.Text;
    const WholeConversion restored = ConvertWholeNumber(c.Text, {.RestoreZero = true});
    if (std::string_view(c.Restored).empty()) {
      // Only this one reason is ruled out; which other value Failure has is left open here.
      EXPECT_NE(plain.Failure, ReadFailure::MissingLeadingZero) << c.Text;
      EXPECT_EQ(restored.Outcome, Outcome::Unknown) << c.Text;
      continue;
    }
    EXPECT_EQ(plain.Failure, ReadFailure::MissingLeadingZero) << c.Text;
    EXPECT_EQ(ReasonOf(plain.Outcome, plain.Failure), "an old number without its leading 0");
    EXPECT_EQ(restored.Outcome, Outcome::Converted) << c.Text;
    EXPECT_EQ(National(restored.NewNumber), c.Restored) << c.Text;
  }
  // "944123456" with its 0 is ambiguous: named, and not converted with it.
  EXPECT_EQ(ConvertWholeNumber("944123456").Failure, ReadFailure::MissingLeadingZero);
  // The two options are independent. Restoring the 0 gives 0944 123456, which both plans have, and
  // without AmbiguousAsOld it stays undecided.
  EXPECT_EQ(ConvertWholeNumber("944123456", {.RestoreZero = true}).Outcome, Outcome::Ambiguous);
}

}  // namespace
}  // namespace renumbering
