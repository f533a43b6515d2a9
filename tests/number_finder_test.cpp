// The numbers inside a value or a text: what is found, and what the text
// becomes with the old ones replaced.
#include "renumbering/number_finder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace renumbering {
namespace {

// The text with every converted number written as the writer wrote it.
std::string Rewritten(std::string_view text, FindMode mode, std::string* outcomes = nullptr,
                      TextEncoding encoding = TextEncoding::Utf8) {
  // The empty braces pass default options, so the rows of both tables run with no option set. The
  // last test of this file is the one that sets some.
  NumberFinder finder(text, mode, {}, encoding);
  FoundNumber found;
  std::string out;
  // Everything of the text before this offset is already in out, in its old or its new form.
  std::size_t copied = 0;
  // Next fills the same FoundNumber on each round. In Value mode a text with no number at all
  // still gives one round: the rows for "n/a" and "" expect the outcome "unreadable".
  while (finder.Next(found)) {
    // The ranges must come in ascending order, without overlap and within the text. The offsets
    // are unsigned, so a Begin before copied would wrap the length passed to substr below. These
    // are EXPECT and not ASSERT because a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_LE(copied, found.Begin);
    EXPECT_LE(found.Begin, found.End);
    EXPECT_LE(found.End, text.size());
    // The outcome is noted before unconverted numbers are skipped, so the list holds the mobile,
    // foreign and unreadable ones too.
    if (outcomes != nullptr) {
      if (!outcomes->empty()) *outcomes += ' ';
      *outcomes += OutcomeName(found.Conversion.Outcome);
    }
    // The offset copied stays where it is for a number left alone, so its bytes go out untouched
    // with the next stretch or with the tail.
    if (found.Conversion.Outcome != Outcome::Converted) continue;
    // The new number is formatted with this buffer and appended to out within the same round,
    // while the buffer still exists.
    NumberText buffer;
    out.append(text.substr(copied, found.Begin - copied));
    out.append(FormatAsWritten(found.Conversion.NewNumber, found.Conversion.Form, buffer));
    // The next stretch starts behind the old number, not the new one. In "0814 20001, 0814 20002"
    // the first number ends at 10 and the second begins at 12, so the next round copies the two
    // bytes ", " before it writes 037 6320002.
    copied = found.End;
  }
  // With nothing converted, copied is still 0 and the whole text comes back. With a number at the
  // very end, copied equals the size, for which substr gives an empty view and does not throw.
  out.append(text.substr(copied));
  return out;
}

// One row of either table. A text that must stay as it is has the same string in In and Out, so
// only Outcomes tells why it was left alone.
struct FindCase {
  std::string In;
  std::string Out;
  // The names are joined by single blanks, as Rewritten builds them. An empty string means that
  // the finder gave no number, which the rows expect in Text mode only.
  std::string Outcomes;  // of the numbers found, in order
  // The default lets the UTF-8 rows leave this out. Rows with single bytes such as A0 or 8A must
  // name Windows-1250, as those bytes mean something else in UTF-8.
  TextEncoding Encoding = TextEncoding::Utf8;
  // GoogleTest finds this through the argument's type and uses it to name the parameter of a
  // failing case. Without it the struct would be shown as raw bytes.
  friend void PrintTo(const FindCase& c, std::ostream* out) { *out << '"' << c.In << '"'; }
};

// Both fixtures take the same kind of row but stay separate types, so that each table runs only
// through the test with its own FindMode.
class ValueTest : public testing::TestWithParam<FindCase> {};

TEST_P(ValueTest, ConvertsEachNumberAndKeepsEveryByteAround) {
  // This call also fills outcomes, so the check of the outcomes has to come after it.
  std::string outcomes;
  EXPECT_EQ(Rewritten(GetParam().In, FindMode::Value, &outcomes, GetParam().Encoding),
            GetParam().Out);
  EXPECT_EQ(outcomes, GetParam().Outcomes);
}

// The prefix 0814 becomes 037 with 63 put before the local number, and 087 becomes 037 with a 7
// before it: 20001 gives 6320001 and 400001 gives 7400001. Brackets around the prefix belong to
// the number and go with it, while a remark in brackets, an extension such as "kl. 25" or ",25",
// quotes and outer blanks stay.
INSTANTIATE_TEST_SUITE_P(
    CellsAndTelValues, ValueTest,
    testing::Values(
        FindCase{"tel. 0814/20001, 087 400001 kl. 25", "tel. 037 6320001, 037 7400001 kl. 25",
                 "converted converted"},
        FindCase{"0814 20001, 0814 20002", "037 6320001, 037 6320002", "converted converted"},
        FindCase{"0814 20001; 0814 20002", "037 6320001; 037 6320002", "converted converted"},
        FindCase{"0814 20001 ::: +421 87 400001", "037 6320001 ::: +421 37 7400001",
                 "converted converted"},
        FindCase{"0814 20001\n087 400001", "037 6320001\n037 7400001", "converted converted"},
        FindCase{"0814 20001 (práca)", "037 6320001 (práca)", "converted"},
        FindCase{"(0814) 20001 (práca)", "037 6320001 (práca)", "converted"},
        FindCase{"0814 20001 (2. poschodie)", "037 6320001 (2. poschodie)", "converted"},
        FindCase{"0814 20001,25", "037 6320001,25", "converted"},
        FindCase{"0814 20001 kl. 25", "037 6320001 kl. 25", "converted"},
        FindCase{"=\"0814 20001\"", "=\"037 6320001\"", "converted"},
        FindCase{"'0814 20001", "'037 6320001", "converted"},
        FindCase{"  0814 20001 ", "  037 6320001 ", "converted"},
        FindCase{"0905 123456, 0944 123 456", "0905 123456, 0944 123 456", "mobile ambiguous"},
        FindCase{"+420 212 345 678", "+420 212 345 678", "foreign"},
        FindCase{"0814 20001-3", "0814 20001-3", "unreadable"},
        FindCase{"0814 1", "0814 1", "unreadable"},
        // Glued to a word: no number of its own.
        FindCase{"0814 20001x", "0814 20001x", "unreadable"},
        // A second plus sign: a typo, not a number behind the first.
        FindCase{"++421 814 20001", "++421 814 20001", "unreadable"},
        // No number at all: the value read whole, with the whole-number reason.
        FindCase{"n/a", "n/a", "unreadable"}, FindCase{"kl. 25", "kl. 25", "unreadable"},
        FindCase{"   ", "   ", "unreadable"}, FindCase{"", "", "unreadable"}));

// A no-break space is a blank: kept where it is, and no part of a word. The
// byte A0 is one only in Windows-1250; in UTF-8 it ends "Š" (C5 A0).
INSTANTIATE_TEST_SUITE_P(
    NoBreakSpace, ValueTest,
    testing::Values(FindCase{"\u00a00814 20001\u00a0", "\u00a0037 6320001\u00a0", "converted"},
                    FindCase{"Tel.:\u00a00814 20001", "Tel.:\u00a0037 6320001", "converted"},
                    FindCase{"0814 20001\u00a0(pr\u00e1ca)", "037 6320001\u00a0(pr\u00e1ca)",
                             "converted"},
                    FindCase{"\u00ab0814 20001\u00bb", "\u00ab037 6320001\u00bb", "converted"},
                    FindCase{"\u0160"
                             "0814 20001",
                             "\u0160"
                             "0814 20001",
                             "unreadable"},
                    FindCase{"\xA0"
                             "0814 20001\xA0",
                             "\xA0"
                             "037 6320001\xA0",
                             "converted", TextEncoding::Windows1250},
                    FindCase{"Tel.:\xA0"
                             "0814 20001",
                             "Tel.:\xA0"
                             "037 6320001",
                             "converted", TextEncoding::Windows1250},
                    FindCase{"\x8A"
                             "0814 20001",
                             "\x8A"
                             "0814 20001",
                             "unreadable", TextEncoding::Windows1250}));

class TextTest : public testing::TestWithParam<FindCase> {};

// Text mode is the stricter one: "0814 20001x" and "0814 1" are unreadable numbers as values, but
// in running text they are not reported at all.
TEST_P(TextTest, ReplacesOnlyWhatCanBeNothingButANumber) {
  std::string outcomes;
  EXPECT_EQ(Rewritten(GetParam().In, FindMode::Text, &outcomes, GetParam().Encoding),
            GetParam().Out);
  // The unchanged text alone would not prove a near-miss. "0917 123 456" also stays as it is, yet
  // it is found and reported as mobile, where a near-miss must leave this string empty.
  EXPECT_EQ(outcomes, GetParam().Outcomes);
}

// The new number takes blanks as separators even where the old one had a hyphen or none:
// "+42181420001" becomes "+421 37 6320001". A full stop that ends the sentence does not spoil a
// number, whereas the ".5" among the near-misses does.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TextTest,
    testing::Values(FindCase{"Volajte 0814 20001.", "Volajte 037 6320001.", "converted"},
                    FindCase{"(0814) 20002, fax 0814/20003", "037 6320002, fax 037 6320003",
                             "converted converted"},
                    FindCase{"VALUES (1,'087 400001',NULL)", "VALUES (1,'037 7400001',NULL)",
                             "converted"},
                    FindCase{"tel.: +421 814 20004", "tel.: +421 37 6320004", "converted"},
                    FindCase{"+42181420001", "+421 37 6320001", "converted"},
                    FindCase{"<td>0814-20001</td>", "<td>037 6320001</td>", "converted"},
                    FindCase{"mobil 0944 123 456 a 0917 123 456",
                             "mobil 0944 123 456 a 0917 123 456", "ambiguous mobile"},
                    FindCase{"Praha +420 212 345 678", "Praha +420 212 345 678", "foreign"}));

// Blanks, brackets and typographic punctuation set a number apart; a letter
// glued to it does not, "Š" (C5 A0 in UTF-8, 8A in Windows-1250) among them.
INSTANTIATE_TEST_SUITE_P(
    Punctuation, TextTest,
    testing::Values(
        FindCase{"Tel.:\u00a00814 20001", "Tel.:\u00a0037 6320001", "converted"},
        FindCase{"0814 20001\u00a0(pr\u00e1ca)", "037 6320001\u00a0(pr\u00e1ca)", "converted"},
        FindCase{"\u0160"
                 "0814 20001",
                 "\u0160"
                 "0814 20001",
                 ""},
        FindCase{"(0814 20001)", "(037 6320001)", "converted"},
        FindCase{"[0814 20001]", "[037 6320001]", "converted"},
        FindCase{"(+421 814 20001)", "(+421 37 6320001)", "converted"},
        FindCase{"\u201e0814 20002\u201c", "\u201e037 6320002\u201c", "converted"},
        FindCase{"\u201a0814 20002\u2018 \u201d0814 20001\u2019",
                 "\u201a037 6320002\u2018 \u201d037 6320001\u2019", "converted converted"},
        FindCase{"\u00ab0814 20001\u00bb \u20390814 20001\u203a",
                 "\u00ab037 6320001\u00bb \u2039037 6320001\u203a", "converted converted"},
        FindCase{"\u20260814 20001\u2026", "\u2026037 6320001\u2026", "converted"},
        FindCase{"\u2013"
                 "0814 20001\u2014 \u2022"
                 "0814 20001\u2022",
                 "\u2013"
                 "037 6320001\u2014 \u2022"
                 "037 6320001\u2022",
                 "converted converted"},
        FindCase{"(0814 20001)x", "(0814 20001)x", ""},
        FindCase{"\x84"
                 "0814 20002\x93 \xAB"
                 "0814 20001\xBB",
                 "\x84"
                 "037 6320002\x93 \xAB"
                 "037 6320001\xBB",
                 "converted converted", TextEncoding::Windows1250},
        FindCase{"\x85"
                 "0814 20001\x85 \x96 0814 20001\x97 \x95"
                 "0814 20001",
                 "\x85"
                 "037 6320001\x85 \x96 037 6320001\x97 \x95"
                 "037 6320001",
                 "converted converted converted", TextEncoding::Windows1250},
        FindCase{"Tel.:\xA0"
                 "0814 20001",
                 "Tel.:\xA0"
                 "037 6320001",
                 "converted", TextEncoding::Windows1250},
        FindCase{"\x8A"
                 "0814 20001",
                 "\x8A"
                 "0814 20001",
                 "", TextEncoding::Windows1250}));

// Near-misses: none of them is a number, and the text stays as it is.
INSTANTIATE_TEST_SUITE_P(
    NearMisses, TextTest,
    testing::Values(
        FindCase{"ID 081420001", "ID 081420001", ""},
        FindCase{"obj. č. 0042181420001", "obj. č. 0042181420001", ""},
        FindCase{"suma 087 400,50 EUR", "suma 087 400,50 EUR", ""},
        FindCase{"87 400 001 Sk", "87 400 001 Sk", ""},
        FindCase{"0814 20001.5 kg", "0814 20001.5 kg", ""},
        FindCase{"IBAN SK31 0814 2000 1987 4263 7541", "IBAN SK31 0814 2000 1987 4263 7541", ""},
        FindCase{"účet 0814200013/0900", "účet 0814200013/0900", ""},
        FindCase{"dňa 01.07.2001", "dňa 01.07.2001", ""},
        FindCase{"dňa 2001-07-01", "dňa 2001-07-01", ""}, FindCase{"o 08:14 h", "o 08:14 h", ""},
        FindCase{"verzia 0.814.20001", "verzia 0.814.20001", ""},
        FindCase{"v0814 20001", "v0814 20001", ""},
        FindCase{"PSČ 949 01 Nitra", "PSČ 949 01 Nitra", ""},
        FindCase{"PSČ 036 01 Martin", "PSČ 036 01 Martin", ""},
        FindCase{"rodné číslo 010203/1234", "rodné číslo 010203/1234", ""},
        FindCase{"rozsah 0814 20001-3", "rozsah 0814 20001-3", ""},
        FindCase{"#0814 20001", "#0814 20001", ""}, FindCase{"x-0814 20001", "x-0814 20001", ""},
        FindCase{"0814 20001x", "0814 20001x", ""}, FindCase{"1 0814 20001", "1 0814 20001", ""},
        FindCase{"0814 1", "0814 1", ""}, FindCase{"", "", ""}));

TEST(NumberFinderTest, TheOptionsReachEveryNumber) {
  const std::string_view text = "0944 123 456, 81420001";
  // Designated initializers must follow the order in which the options are declared. Both are set
  // at once: the first turns 0944 123 456, ambiguous in the tables above, into a converted number,
  // and the second lets 81420001 be read without its leading zero.
  NumberFinder finder(text, FindMode::Value, {.AmbiguousAsOld = true, .RestoreZero = true});
  FoundNumber found;
  // This is fatal on purpose: if no number came, the checks of found below would look at a result
  // that was never filled.
  ASSERT_TRUE(finder.Next(found));
  EXPECT_EQ(found.Conversion.Outcome, Outcome::Converted);
  ASSERT_TRUE(finder.Next(found));
  EXPECT_EQ(found.Conversion.Outcome, Outcome::Converted);
  // The range covers what stands in the text, offsets 14 to 22, and not the restored zero, which
  // has no byte there to replace.
  EXPECT_EQ(text.substr(found.Begin, found.End - found.Begin), "81420001");
  EXPECT_FALSE(finder.Next(found));
  // The second call checks that the end is lasting: once Next has returned false, asking again
  // must neither start over nor find anything more.
  EXPECT_FALSE(finder.Next(found));
}

}  // namespace
}  // namespace renumbering
