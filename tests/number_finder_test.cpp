// The numbers inside a value or a text: what is found, and what the text
// becomes with the old ones replaced.
#include "renumbering/number_finder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace renumbering {
namespace {

// The text with every converted number written as the writer wrote it.
std::string Rewritten(std::string_view text, FindMode mode, std::string* outcomes = nullptr) {
  NumberFinder finder(text, mode);
  FoundNumber found;
  std::string out;
  std::size_t copied = 0;
  while (finder.Next(found)) {
    EXPECT_LE(copied, found.Begin);
    EXPECT_LE(found.Begin, found.End);
    EXPECT_LE(found.End, text.size());
    if (outcomes != nullptr) {
      if (!outcomes->empty()) *outcomes += ' ';
      *outcomes += OutcomeName(found.Conversion.Outcome);
    }
    if (found.Conversion.Outcome != Outcome::Converted) continue;
    NumberText buffer;
    out.append(text.substr(copied, found.Begin - copied));
    out.append(FormatAsWritten(found.Conversion.NewNumber, found.Conversion.Form, buffer));
    copied = found.End;
  }
  out.append(text.substr(copied));
  return out;
}

struct FindCase {
  std::string In;
  std::string Out;
  std::string Outcomes;  // of the numbers found, in order
  friend void PrintTo(const FindCase& c, std::ostream* out) { *out << '"' << c.In << '"'; }
};

class ValueTest : public testing::TestWithParam<FindCase> {};

TEST_P(ValueTest, ConvertsEachNumberAndKeepsEveryByteAround) {
  std::string outcomes;
  EXPECT_EQ(Rewritten(GetParam().In, FindMode::Value, &outcomes), GetParam().Out);
  EXPECT_EQ(outcomes, GetParam().Outcomes);
}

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

class TextTest : public testing::TestWithParam<FindCase> {};

TEST_P(TextTest, ReplacesOnlyWhatCanBeNothingButANumber) {
  std::string outcomes;
  EXPECT_EQ(Rewritten(GetParam().In, FindMode::Text, &outcomes), GetParam().Out);
  EXPECT_EQ(outcomes, GetParam().Outcomes);
}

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
  NumberFinder finder(text, FindMode::Value, {.AmbiguousAsOld = true, .RestoreZero = true});
  FoundNumber found;
  ASSERT_TRUE(finder.Next(found));
  EXPECT_EQ(found.Conversion.Outcome, Outcome::Converted);
  ASSERT_TRUE(finder.Next(found));
  EXPECT_EQ(found.Conversion.Outcome, Outcome::Converted);
  EXPECT_EQ(text.substr(found.Begin, found.End - found.Begin), "81420001");
  EXPECT_FALSE(finder.Next(found));
  EXPECT_FALSE(finder.Next(found));
}

}  // namespace
}  // namespace renumbering
