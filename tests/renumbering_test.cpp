/*
 * Checks the renumbering tables against one another, then the lookups that read them, then
 * ConvertNumber, whose answers depend on both. The table tests walk the rows, prefix lists and
 * local number rules, so an edit to one list that does not fit the rest fails by itself and not
 * just as a wrong conversion. The later tests run literal inputs through the library and compare
 * the answers exactly, down to blanks and accents. SCOPED_TRACE names the row or input at fault.
 * The tests only read the tables, so their order does not matter.
 */
#include "renumbering/renumbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace renumbering {
namespace {

using namespace std::string_literals;

// The info line expected for a prefix found in no table. It is the library's own constant, so the
// tests here check that the text is chosen, not how it is worded.
constexpr std::string_view kUnknown = texts::UnknownPrefix;

// The empty check is needed because all_of is true for an empty range, so an empty prefix would
// pass as digits. Comparing with '0' and '9' ignores the locale and is well defined for negative
// chars, which std::isdigit is not.
bool IsAsciiDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// --- The tables hold together -------------------------------------------------

TEST(RenumberingTableTest, OldPrefixesAreWellFormedAndDistinct) {
  std::set<std::string_view> seen;
  for (const RenumberingRow& row : RenumberingTable) {
    SCOPED_TRACE(std::string(row.OldPrefix));
    EXPECT_TRUE(IsAsciiDigits(row.OldPrefix));
    // The shortest old prefix is like "07", the longest like "0814".
    EXPECT_GE(row.OldPrefix.size(), 2u);
    EXPECT_LE(row.OldPrefix.size(), 4u);
    EXPECT_EQ(row.OldPrefix.front(), '0');
    // insert reports false when the prefix is already in the set, so a repeat is flagged at its
    // own row.
    EXPECT_TRUE(seen.insert(row.OldPrefix).second) << "duplicate old prefix";
  }
  // An added row that repeats a prefix leaves this count at 46 and is caught by the insert above;
  // this line catches a row that is missing or new. The disjointness test below and the SQLite
  // test of prevod_table hold the same number.
  EXPECT_EQ(seen.size(), 46u);
}

TEST(RenumberingTableTest, LabelsStartWithTheirPrefix) {
  for (const RenumberingRow& row : RenumberingTable) {
    SCOPED_TRACE(std::string(row.OldPrefix));
    // A label must open with its own prefix, as "0814 - Zlaté Moravce" does for 0814. What follows
    // the dash is not looked at, so odd spellings and a trailing blank pass here.
    EXPECT_TRUE(row.OldUto.starts_with(std::string(row.OldPrefix) + " - "));
    EXPECT_TRUE(row.NewUto.starts_with(std::string(row.NewPrefix) + " - "));
    // ConvertNumber puts this text after "Miestne volania: ", so an empty one would leave a bare
    // heading in the info line.
    EXPECT_FALSE(row.LocalCalls.empty());
  }
}

// Rebuilds the list of new prefixes from the rows and compares it with NewPrefixes, order
// included. A vector with a linear search is used because a set would sort the prefixes and lose
// the order of first appearance. A row that brings in a new prefix therefore needs an entry at the
// matching place in NewPrefixes.
TEST(RenumberingTableTest, NewPrefixesAreTheTablesNewPrefixesInOrderOfFirstRow) {
  std::vector<std::string_view> firstSeen;
  for (const RenumberingRow& row : RenumberingTable) {
    if (std::find(firstSeen.begin(), firstSeen.end(), row.NewPrefix) == firstSeen.end()) {
      firstSeen.push_back(row.NewPrefix);
    }
  }
  EXPECT_EQ(firstSeen, std::vector<std::string_view>(NewPrefixes.begin(), NewPrefixes.end()));
  for (const std::string_view prefix : NewPrefixes) {
    // The digit check must stay on the left: it is false for an empty prefix, which keeps front()
    // from being called on one.
    EXPECT_TRUE(IsAsciiDigits(prefix) && prefix.front() == '0') << prefix;
  }
}

TEST(RenumberingTableTest, OldNewAndMobilePrefixesAreDisjoint) {
  std::set<std::string_view> all;
  for (const RenumberingRow& row : RenumberingTable) all.insert(row.OldPrefix);
  all.insert(NewPrefixes.begin(), NewPrefixes.end());
  all.insert(MobilePrefixes.begin(), MobilePrefixes.end());
  // A set drops repeats, so its size reaches 46 + 16 + 4 = 66 only when no prefix occurs twice,
  // within a list or across lists. A prefix in two lists would belong to two classes, while
  // ClassifyPrefix gives one answer.
  EXPECT_EQ(all.size(), 46u + 16u + 4u);
}

// Rows that share a new prefix share the new district and the local-call area:
// a row typed into the wrong group shows up here. Row 8's slip is the only
// known difference, so the comparison is made against the group's last row.
TEST(RenumberingTableTest, RowsOfOneNewPrefixAgree) {
  for (const RenumberingRow& row : RenumberingTable) {
    // Searching from the back finds the group's last row. The search cannot come up empty, since
    // the row itself matches, so the result can be dereferenced without a check.
    const RenumberingRow& last =
        *std::find_if(RenumberingTable.rbegin(), RenumberingTable.rend(),
                      [&](const RenumberingRow& r) { return r.NewPrefix == row.NewPrefix; });
    SCOPED_TRACE(std::string(row.OldPrefix));
    EXPECT_EQ(row.LocalCalls, last.LocalCalls);
    // The new label of 0709 is "031 - Dunakská Streda", that of 0707 in the same group "031 -
    // Dunajská Streda". Only the label is exempt; the local-call area is still compared. If 0709
    // became the last row of its group, the other 031 rows would be measured against its spelling
    // and fail.
    if (row.OldPrefix != "0709") {
      EXPECT_EQ(row.NewUto, last.NewUto);
    }
  }
}

TEST(RenumberingTableTest, RulesBelongToOldPrefixesAndHaveNonOverlappingBands) {
  for (const LocalNumberRule& rule : LocalNumberRules) {
    EXPECT_NE(FindRenumberingRow(rule.OldPrefix), nullptr) << rule.OldPrefix;
    // Both limits lie outside the band, so at least one whole number must fit between them. Limits
    // of 20000 and 20001 would hold nothing: 20001 is not less than 20001.
    EXPECT_LT(rule.Above + 1, rule.Below);
    EXPECT_TRUE(IsAsciiDigits(rule.LeadDigits));
    for (const LocalNumberRule& other : LocalNumberRules) {
      // A rule always overlaps itself, so it is skipped by address. Rules of different old
      // prefixes may share values: 30001 to 39998 is covered for both 0814 and 087.
      if (&other == &rule || other.OldPrefix != rule.OldPrefix) continue;
      // The largest value in a band is Below - 1 and the smallest is Above + 1, so two bands are
      // apart when one's Below is at most the other's Above + 1. For 0814 that is 39999 <= 400001.
      // With an overlap, the rule found would depend on the order of the list.
      EXPECT_TRUE(rule.Below <= other.Above + 1 || other.Below <= rule.Above + 1);
    }
  }
}

// The texts that differ from their neighbours are kept as published.
TEST(RenumberingTableTest, QuirkyRowsAreKeptAsPublished) {
  struct Case {
    std::string_view Prefix;
    std::string_view OldUto, NewUto, LocalCalls;
  };
  // Each text is spelled out so that tidying the table fails here. Examples are the blank that
  // ends the old label of 0943, the missing blanks after commas for 0963, and "v ramci" for 07
  // beside "v rámci" for 0862.
  const Case cases[] = {
      {"088", "088 - Banská Bystrica", "048 - Banská Bystrica", "Bánska Bystrica, Brezno"},
      {"0867", "0867 - Brezno", "048 - Banská Bystrica", "Bánska Bystrica, Brezno"},
      {"07", "07 - Bratislava", "02 - Bratislava", "len v ramci Bratislavy"},
      {"0709", "0709 - Dunajská streda", "031 - Dunakská Streda",
       "Dunajská Streda, Galanta, Šaľa, Šamorín"},
      {"0707", "0707 - Galanta", "031 - Dunajská Streda",
       "Dunajská Streda, Galanta, Šaľa, Šamorín"},
      {"0943", "0943 - Moldava nad Bodvou ", "055 - Moldava nad Bodvou",
       "Moldava nad Bodvou, Košice"},
      {"0963", "0963 - Stará Ľubovňa", "052 - Poprad",
       "Kežmarok,Poprad,Spišská Stará Ves,St. Ľuboňa,St. Smokovec"},
      {"0862", "0862 - Prievidza", "046 - Prievidza", "len v rámci Prievidze"},
      {"0931", "0931 - Vranov nad Topľou", "057 - Humenné",
       "Humenné, Medzilaborce, Snina, Vranov nad Topľou"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Prefix));
    const RenumberingRow* row = FindRenumberingRow(c.Prefix);
    // ASSERT and not EXPECT, because the row is dereferenced next. It leaves the whole test, so
    // the cases after a missing prefix are not run.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->OldUto, c.OldUto);
    EXPECT_EQ(row->NewUto, c.NewUto);
    EXPECT_EQ(row->LocalCalls, c.LocalCalls);
  }
}

// --- Lookups ------------------------------------------------------------------

TEST(LookupTest, PrefixClassesAreWholeTextExactMatches) {
  struct Case {
    // An owning string, because the cases with the s suffix build temporaries that a view would
    // outlive. The suffix also keeps the NUL bytes, where a plain literal would be cut at the
    // first one.
    std::string Prefix;
    PrefixClass Expected;
  };
  // The unknown cases sit close to real prefixes. "070" extends 07 and begins 0709, yet is
  // neither; 0906 lies between the mobile prefixes 0905 and 0907; "814" lacks only the zero.
  // Blanks are not trimmed.
  const Case cases[] = {
      {"07", PrefixClass::Old},
      {"0709", PrefixClass::Old},
      {"0814", PrefixClass::Old},
      {"0931", PrefixClass::Old},
      {"02", PrefixClass::New},
      {"048", PrefixClass::New},
      {"036", PrefixClass::New},
      {"0905", PrefixClass::Mobile},
      {"0903", PrefixClass::Mobile},
      {"0904", PrefixClass::Mobile},
      {"0907", PrefixClass::Mobile},
      {"0906", PrefixClass::Unknown},
      {"", PrefixClass::Unknown},
      {"7", PrefixClass::Unknown},
      {"814", PrefixClass::Unknown},
      {" 0814", PrefixClass::Unknown},
      {"0814 ", PrefixClass::Unknown},
      {"08140", PrefixClass::Unknown},
      {"070", PrefixClass::Unknown},
      {"0", PrefixClass::Unknown},
      {"2", PrefixClass::Unknown},
      {"\xEF\xBC\x90\x37", PrefixClass::Unknown},  // fullwidth 0
      {"07\0"s, PrefixClass::Unknown},
      {"0\0"
       "7"s,
       PrefixClass::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix \"" + c.Prefix + "\"");
    EXPECT_EQ(ClassifyPrefix(c.Prefix), c.Expected);
    // The three single lookups must agree with ClassifyPrefix: the one for the expected class says
    // yes and the others no, and for an unknown prefix none does.
    EXPECT_EQ(FindRenumberingRow(c.Prefix) != nullptr, c.Expected == PrefixClass::Old);
    EXPECT_EQ(IsNewPrefix(c.Prefix), c.Expected == PrefixClass::New);
    EXPECT_EQ(IsMobilePrefix(c.Prefix), c.Expected == PrefixClass::Mobile);
  }
  // 07 begins 0709 but leads to another district, so the shorter entry must not answer for the
  // longer one.
  EXPECT_EQ(FindRenumberingRow("0709")->NewPrefix, "031");
  EXPECT_EQ(FindRenumberingRow("07")->NewPrefix, "02");
}

TEST(LookupTest, LocalNumberRuleBandsExcludeBothEnds) {
  struct Case {
    std::string_view Prefix;
    std::uint64_t Value;
    int ExpectedRule;  // index into LocalNumberRules, -1 for none
  };
  // Bands are probed at their limits and one step inside: for 0814, 20001 and 39998 match while
  // 20000 and 39999 do not. 037, the new prefix of 0814, has no rule, so a converted number is not
  // lengthened again.
  const Case cases[] = {
      {"0814", 20000, -1},      {"0814", 20001, 0},   {"0814", 39998, 0},  {"0814", 39999, -1},
      {"0814", 400000, -1},     {"0814", 400001, 1},  {"0814", 499998, 1}, {"0814", 499999, -1},
      {"0814", 0, -1},          {"0814", 300000, -1}, {"087", 20001, -1},  {"087", 30000, -1},
      {"087", 30001, 2},        {"087", 39998, 2},    {"087", 39999, -1},  {"087", 400000, -1},
      {"087", 400001, 3},       {"087", 499998, 3},   {"087", 499999, -1}, {"088", 20001, -1},
      {"088", 400001, -1},      {"037", 30001, -1},   {"0870", 30001, -1}, {" 087", 30001, -1},
      {"0814", UINT64_MAX, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Prefix) + " " + std::to_string(c.Value));
    const LocalNumberRule* rule = FindLocalNumberRule(c.Prefix, c.Value);
    if (c.ExpectedRule < 0) {
      EXPECT_EQ(rule, nullptr);
    } else {
      // Compares addresses, so the lookup has to return a pointer into LocalNumberRules itself.
      // The indexes also fix the order of that list: 0 and 1 belong to 0814, 2 and 3 to 087.
      EXPECT_EQ(rule, &LocalNumberRules[static_cast<std::size_t>(c.ExpectedRule)]);
    }
  }
}

TEST(ReadLocalNumberTest, DigitsWithSpacesReadAsDecimalEverythingElseAsNoNumber) {
  struct Case {
    std::string Text;
    // No value means the text is not a number, which differs from the number 0: "0" reads as 0, "
    // " as nothing.
    std::optional<std::uint64_t> Expected;
  };
  // Only the plain blank is skipped; a tab or a newline makes the text no number. Saturation keeps
  // overlong input out of the bands: with wrapping, 18446744073709571617 would read as 20001 and
  // be lengthened.
  const Case cases[] = {
      {"0925", 925},
      {"20001", 20001},
      {" 20001", 20001},
      {"20 001", 20001},
      {"20001  ", 20001},
      {"0", 0},
      {"0000000", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", UINT64_MAX},            // saturates
      {"999999999999999999999999999999", UINT64_MAX},  // 30 digits
      {std::string(100000, '9'), UINT64_MAX},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-20001", std::nullopt},
      {"+20001", std::nullopt},
      {"20001.0", std::nullopt},
      {"2e4", std::nullopt},
      {"2000l", std::nullopt},
      {"\t20001", std::nullopt},
      {"20001\n", std::nullopt},
      {"\xD9\xA2", std::nullopt},  // Arabic-Indic two
      {"\xFF\xFE", std::nullopt},
      {"200\0"s
       "01",
       std::nullopt},
  };
  for (const Case& c : cases) {
    // Cut to 40 bytes because one case is 100000 digits long.
    SCOPED_TRACE("text \"" + c.Text.substr(0, 40) + "\"");
    EXPECT_EQ(ReadLocalNumber(c.Text), c.Expected);
  }
}

// --- Conversion ---------------------------------------------------------------

struct Expected {
  // Views that own nothing, so the texts behind them must live until ExpectResult returns.
  std::string_view OldUtoLine, NewUtoLine, NewPrefix, InfoLine;
};

// NewLocalNumber is not compared here; a test that depends on it checks it separately.
void ExpectResult(const ConversionResult& result, const Expected& expected) {
  EXPECT_EQ(result.OldUtoLine, expected.OldUtoLine);
  EXPECT_EQ(result.NewUtoLine, expected.NewUtoLine);
  EXPECT_EQ(result.NewPrefix, expected.NewPrefix);
  EXPECT_EQ(result.InfoLine, expected.InfoLine);
}

TEST(ConvertNumberTest, TheFourOutcomes) {
  struct Case {
    std::string Prefix;
    Expected Texts;
  };
  // An old prefix fills both district lines. For the other outcomes the two headings stay with
  // nothing after them, and the info line tells the cases apart. A new or mobile prefix is handed
  // back as typed, an unknown one as empty text.
  const Case cases[] = {
      {"0814",
       {"Staré UTO: 0814 - Zlaté Moravce", "Nové UTO: 037 - Nitra", "037",
        "Miestne volania: Nitra, Zlaté Moravce"}},
      {"07",
       {"Staré UTO: 07 - Bratislava", "Nové UTO: 02 - Bratislava", "02",
        "Miestne volania: len v ramci Bratislavy"}},
      {"0931",
       {"Staré UTO: 0931 - Vranov nad Topľou", "Nové UTO: 057 - Humenné", "057",
        "Miestne volania: Humenné, Medzilaborce, Snina, Vranov nad Topľou"}},
      {"0943",
       {"Staré UTO: 0943 - Moldava nad Bodvou ", "Nové UTO: 055 - Moldava nad Bodvou", "055",
        "Miestne volania: Moldava nad Bodvou, Košice"}},
      {"048", {"Staré UTO: ", "Nové UTO: ", "048", "Zadané číslo je už prečíslované"}},
      {"02", {"Staré UTO: ", "Nové UTO: ", "02", "Zadané číslo je už prečíslované"}},
      {"0905",
       {"Staré UTO: ", "Nové UTO: ", "0905",
        "Predvolby mobilnych operatorov sa samozrejme nemenia"}},
      {"0907",
       {"Staré UTO: ", "Nové UTO: ", "0907",
        "Predvolby mobilnych operatorov sa samozrejme nemenia"}},
      {"", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {"1234", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {" 088", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {"0814 ", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {"814", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {"\x1b[31m", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
      {"\xC3\x28", {"Staré UTO: ", "Nové UTO: ", "", kUnknown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix \"" + c.Prefix + "\"");
    const ConversionResult result = ConvertNumber(c.Prefix, "0925");
    ExpectResult(result, c.Texts);
    EXPECT_EQ(result.NewLocalNumber, "0925");
  }
}

TEST(ConvertNumberTest, EveryOldPrefixConvertsToItsRow) {
  for (const RenumberingRow& row : RenumberingTable) {
    SCOPED_TRACE(std::string(row.OldPrefix));
    const ConversionResult result = ConvertNumber(row.OldPrefix, "123456");
    // The joined strings are temporaries that Expected views. They last until the end of this full
    // expression, so the call must not be split into a named Expected and a later comparison.
    ExpectResult(result, {std::string("Staré UTO: ") + std::string(row.OldUto),
                          std::string("Nové UTO: ") + std::string(row.NewUto), row.NewPrefix,
                          std::string("Miestne volania: ") + std::string(row.LocalCalls)});
  }
}

TEST(ConvertNumberTest, LocalNumbersAreLengthenedInsideTheBandsOnly) {
  struct Case {
    std::string Prefix;
    std::string LocalNumber;
    std::string Expected;
  };
  // Five digits gain two and six digits gain one, so both end at seven: 20001 becomes 6320001 and
  // 400001 becomes 6400001. The band is chosen by the value read, but the digits are put before
  // the original text, so 020001 matches as 20001 and gives 63020001.
  const Case cases[] = {
      {"0814", "0925", "0925"},
      {"0814", "20000", "20000"},
      {"0814", "20001", "6320001"},
      {"0814", "39998", "6339998"},
      {"0814", "39999", "39999"},
      {"0814", "400000", "400000"},
      {"0814", "400001", "6400001"},
      {"0814", "499998", "6499998"},
      {"0814", "499999", "499999"},
      {"087", "20001", "20001"},
      {"087", "30000", "30000"},
      {"087", "30001", "7330001"},
      {"087", "39998", "7339998"},
      {"087", "400001", "7400001"},
      {"087", "499999", "499999"},
      {"088", "20001", "20001"},
      {"088", "400001", "400001"},
      {"048", "30001", "30001"},
      {"0905", "400001", "400001"},
      {"", "20001", "20001"},
      // The lead digits go in front of the text as typed: zeros and blanks stay.
      {"0814", "020001", "63020001"},
      {"0814", "0400001", "60400001"},
      {"087", "0030001", "730030001"},
      {"0814", " 20001", "63 20001"},
      {"0814", "20 001", "6320 001"},
      // No number: the text comes back unchanged.
      {"0814", "", ""},
      {"0814", "   ", "   "},
      {"0814", "-20001", "-20001"},
      {"0814", "20001.5", "20001.5"},
      {"087", "3000l", "3000l"},
      {"0814",
       "\xFF"
       "20001",
       "\xFF"
       "20001"},
      {"0814", "999999999999999999999999999999", "999999999999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Prefix + " / " + c.LocalNumber);
    EXPECT_EQ(ConvertNumber(c.Prefix, c.LocalNumber).NewLocalNumber, c.Expected);
  }
}

TEST(ConvertNumberTest, HugeAndBinaryInputGetADefinedAnswer) {
  // About a million sevens, given both as the prefix and as the local number.
  const std::string huge(1 << 20, '7');
  const ConversionResult result = ConvertNumber(huge, huge);
  ExpectResult(result, {"Staré UTO: ", "Nové UTO: ", "", kUnknown});
  EXPECT_EQ(result.NewLocalNumber, huge);

  std::string everyByte;
  // The counter is an int because an unsigned char would wrap before reaching 256 and never end
  // the loop. The bytes include NUL and the ten digits, yet the text as a whole is no number and
  // must come back byte for byte.
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  EXPECT_EQ(ConvertNumber("0814", everyByte).NewLocalNumber, everyByte);
}

TEST(ConvertNumberTest, KeepsNothingBetweenCalls) {
  const ConversionResult first = ConvertNumber("0814", "20001");
  // The calls in between take the mobile, unknown and new outcomes, and their results are dropped
  // on purpose. Were anything carried over, the repeated first call would differ.
  ConvertNumber("0905", "1");
  ConvertNumber("", "");
  ConvertNumber("048", "400001");
  EXPECT_EQ(ConvertNumber("0814", "20001"), first);
  // A new prefix after an old one shows no district left over from before.
  ConvertNumber("088", "1");
  ExpectResult(ConvertNumber("048", "1"),
               {"Staré UTO: ", "Nové UTO: ", "048", "Zadané číslo je už prečíslované"});
}

}  // namespace
}  // namespace renumbering
