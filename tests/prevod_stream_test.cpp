// prevod NUMBER, the stream mode and --table, run through prevod::Run with
// standard input, output and error in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/terminal_report.h"
#include "tests/prevod_run.h"

namespace prevod {
namespace {

using namespace std::string_literals;

using testing_support::FailingInput;
using testing_support::Result;
using testing_support::RunWith;

// The reporter's text around a plain diagnostic, asked once for a reason and
// a place, is its whole text of every such diagnostic; where it is not
// plain (bytes made printable, Windows-1250, truncated) only the whole one
// is asked for, and the parts still stand for what they are given.
TEST(PrevodReporterTest, TextAroundAPlainDiagnosticIsItsWholeText) {
  // FormatAroundText and Format write to strings of the caller, so the three streams stay empty
  // here and serve just to construct the reporter.
  batch::StringSource in("");
  batch::StringSink out;
  std::ostringstream err;
  const Streams streams{in, out, err};
  const NamedReporter reporter(streams, "kontakty.csv");
  // The loops cross three reasons, three places, three texts and two line numbers, 54 diagnostics
  // in all. The empty reason and the empty place are among them, so the punctuation around a part
  // that is absent has to agree in both ways of formatting too.
  for (const std::string_view reason : {renumbering::kReasonNotValidToday,
                                        std::string_view("unknown prefix"), std::string_view()}) {
    // The last place holds a control character. It is the text that has to be plain for the parts
    // to be given: a place is handed to FormatAroundText itself, which must make it printable just
    // as Format does.
    for (const std::string_view where :
         {std::string_view(), std::string_view("Telef\xc3\xb3n"), std::string_view("TEL;\x01")}) {
      // The texts are put into the expected line raw, so none may need a change to be printed. The
      // third runs from the blank to the tilde, the two ends of printable ASCII, and holds a quote
      // and braces, which must come through neither escaped nor taken for a format's placeholder.
      for (const std::string_view text :
           {std::string_view("0814 20001"), std::string_view(""), std::string_view(" ~!\"{}")}) {
        // The second number is above 4294967295, the largest that 32 bits hold, so a line number
        // narrowed on its way would show as a difference.
        for (const std::uint64_t line : {std::uint64_t{1}, std::uint64_t{9876543210}}) {
          batch::Diagnostic diagnostic =
              batch::QuotingDiagnostic(line, renumbering::Outcome::Converted, reason, text, where);
          std::string whole;
          reporter.Format(diagnostic, whole);
          std::string head;
          std::string middle;
          std::string close;
          reporter.FormatBeforeLine(head);
          // Without this assertion a refusal to give the parts would leave middle and close
          // without meaning, and the comparison below would fail for the wrong reason.
          ASSERT_TRUE(reporter.FormatAroundText(reason, where, middle, close));
          // The head ends just before the line number and the middle begins just after it, so a
          // caller can keep head, middle and close and put in a new number and text for each line.
          EXPECT_EQ(whole, head + std::to_string(line) + middle + std::string(text) + close);
        }
      }
    }
  }
}

// The same old number stands behind each notation: 0814 becomes 037, and 20001, which lies between
// 20000 and 39999, gets 63 in front, which gives 6320001.
TEST(PrevodNumberTest, EveryNotationConverts) {
  // A number written internationally stays international, "+" or "00" as written.
  struct Case {
    const char* Number;
    const char* Out;
  };
  // The international start is written closed up whatever its spacing was: "00 421" comes out as
  // "00421" and "(+421)" as "+421". The "(0)" is dropped, since the national 0 has no place after
  // a country code.
  for (const auto [number, out] :
       {Case{"0814 20001", "037 6320001\n"}, Case{"0814/20001", "037 6320001\n"},
        Case{"0814-20001", "037 6320001\n"}, Case{"(0814) 20001", "037 6320001\n"},
        Case{"0814 20 001", "037 6320001\n"}, Case{"081420001", "037 6320001\n"},
        Case{"0814.20001", "037 6320001\n"}, Case{"+421 814 20001", "+421 37 6320001\n"},
        Case{"00421 814 20001", "00421 37 6320001\n"},
        Case{"+421 (0) 814 20001", "+421 37 6320001\n"},
        Case{"(+421) 814 20001", "+421 37 6320001\n"},
        Case{"00 421 814 20001", "00421 37 6320001\n"}}) {
    SCOPED_TRACE(number);
    const Result result = RunWith({number});
    EXPECT_EQ(result.Status, kExitAllConverted);
    EXPECT_EQ(result.Out, out);
    // A single number that converts has no summary line, so standard error stays empty, unlike in
    // the stream mode.
    EXPECT_EQ(result.Err, "");
    // E.164 drops the notation altogether: the 0 of 037 goes, +421 comes in front, and the twelve
    // spellings meet in one result.
    EXPECT_EQ(RunWith({"--e164", number}).Out, "+421376320001\n");
  }
}

TEST(PrevodNumberTest, RefusedNumbersComeBackWithTheirReason) {
  struct Case {
    std::string Number;
    std::string Reason;
  };
  // A number is ambiguous when both readings hold. 0944 123456 is 053 123456 if 0944 is the old
  // prefix, and a mobile number of today if it is not, so prevod refuses to choose without an
  // option.
  const Case cases[] = {
      {"0814 2OOO1", "letters"},
      {"++421 814 20001", "two plus signs"},
      {"0814", "no local number"},
      {"08142000123", "too many digits"},
      {"0999 12345", "unknown prefix"},
      {"0814 20001-3", "a range or an extension, not one number"},
      {"0814 1", "local number too short"},
      {"0944 123 456", "ambiguous: old number or mobile number of today"},
      {"0872913430", "ambiguous: old number or shared-cost number of today"},
      {"0963 384015", "ambiguous: old number or universal access number of today"},
      {"0819 609622", "ambiguous: old number or fixed-line number of today"},
      {"81420001", "an old number without its leading 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Number);
    const Result result = RunWith({"--", c.Number});
    EXPECT_EQ(result.Status, kExitSomeNotConverted);
    // A refused number still goes to standard output as it was written, so whoever reads the
    // output gets a line for it; the reason goes to standard error alone.
    EXPECT_EQ(result.Out, c.Number + "\n");
    // The message for a number given as an argument has no input name and no line number, which
    // the stream's messages carry.
    EXPECT_EQ(result.Err, "prevod: " + c.Reason + ": \"" + c.Number + "\"\n");
  }
}

// In one stream, each ambiguous number's reason names its own kind of today.
TEST(PrevodNumberTest, AmbiguousNumbersOfSeveralKindsInOneStream) {
  // The first and the last line are of one kind with two other kinds between them, so a reason
  // kept from an earlier line would show up here.
  const Result result = RunWith({}, "0963 384015\n0944 123456\n0819 609622\n0963 384016\n");
  EXPECT_EQ(result.Status, kExitSomeNotConverted);
  // The summary names ambiguous numbers just when there are some: the count appears here and is
  // absent from the summaries of runs without them.
  EXPECT_EQ(result.Err,
            "prevod: (standard input):1: ambiguous: old number or universal access number of "
            "today: \"0963 384015\"\n"
            "prevod: (standard input):2: ambiguous: old number or mobile number of today: "
            "\"0944 123456\"\n"
            "prevod: (standard input):3: ambiguous: old number or fixed-line number of today: "
            "\"0819 609622\"\n"
            "prevod: (standard input):4: ambiguous: old number or universal access number of "
            "today: \"0963 384016\"\n"
            "prevod: 4 lines: 0 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, "
            "4 ambiguous, 0 blank\n");
}

TEST(PrevodNumberTest, OptionsDecideAmbiguousAndZerolessNumbersForeignOnesStay) {
  // Read as old, 0944 becomes 053 and the local number keeps its six digits.
  EXPECT_EQ(RunWith({"--ambiguous-as-old", "0944 123 456"}).Out, "053 123456\n");
  // The zero is put back first, which makes 081420001, and that then converts like any other old
  // number.
  EXPECT_EQ(RunWith({"--restore-zero", "81420001"}).Out, "037 6320001\n");
  // A foreign number is passed through with its own spacing and counts as a success, since there
  // is nothing in it to renumber.
  const Result foreign = RunWith({"+420 2 1234 5678"});
  EXPECT_EQ(foreign.Status, kExitAllConverted);
  EXPECT_EQ(foreign.Out, "+420 2 1234 5678\n");
  EXPECT_EQ(foreign.Err, "");
}

TEST(PrevodNumberTest, AmbiguousAsMobileReadsThemAsTodaysMobiles) {
  // The inputs go through the stream mode, so that one run shows the output and the summary's
  // classes together. With this option no line is left ambiguous, the summary has no such count,
  // and the run succeeds.
  const struct {
    std::vector<std::string> Args;
    std::string In, Out, Summary;
  } cases[] = {
      {{"--ambiguous-as-mobile"},
       "0944 123 456\n+421915123456\n0814 20001\n",
       "0944 123456\n+421 915 123456\n037 6320001\n",  // in the form of today's mobiles
       "prevod: 3 lines: 1 converted, 0 already-new, 2 mobile, 0 unknown, 0 unreadable, 0 blank\n"},
      {{"--ambiguous-as-mobile", "--e164"},
       "0944 123 456\n0915123456\n091 5123456\n",
       "+421944123456\n+421915123456\n+421515123456\n",  // a separated old prefix decides
       "prevod: 3 lines: 1 converted, 0 already-new, 2 mobile, 0 unknown, 0 unreadable, 0 blank\n"},
      // Read as today's where today's plan has them as other kinds: shared
      // cost, UAN, a fixed line; already new, as such numbers are.
      {{"--ambiguous-as-mobile"},
       "0872913430\n0963 384015\n0819 609622\n",
       "0872 913430\n0963 384015\n0819 609622\n",
       "prevod: 3 lines: 0 converted, 3 already-new, 0 mobile, 0 unknown, 0 unreadable, 0 blank\n"},
      {{"--ambiguous-as-mobile", "--e164"},
       "0872913430\n0963 384015\n",
       "+421872913430\n+421963384015\n",
       "prevod: 2 lines: 0 converted, 2 already-new, 0 mobile, 0 unknown, 0 unreadable, 0 blank\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args, c.In);
    EXPECT_EQ(result.Status, kExitAllConverted) << c.In;
    EXPECT_EQ(result.Out, c.Out);
    EXPECT_EQ(result.Err, c.Summary);
  }
  // The JSON outcome tells the two kinds apart: a mobile number is "mobile", while a universal
  // access number is "already-new", although one option settles both.
  const Result one = RunWith({"--ambiguous-as-mobile", "--json", "0944 123 456"});
  EXPECT_EQ(nlohmann::json::parse(one.Out).at("outcome"), "mobile");
  const Result uan = RunWith({"--ambiguous-as-mobile", "--json", "0963 384015"});
  EXPECT_EQ(nlohmann::json::parse(uan.Out).at("outcome"), "already-new");
  // The two options contradict each other, so the pair is a usage error and neither wins by its
  // position. The message must open standard error, hence the comparison with 0.
  const Result both = RunWith({"--ambiguous-as-mobile", "--ambiguous-as-old", "0944 123 456"});
  EXPECT_EQ(both.Status, kExitUsage);
  EXPECT_EQ(
      both.Err.find("prevod: --ambiguous-as-old and --ambiguous-as-mobile go one at a time\n"), 0u);
}

// Numbers that need no conversion are still laid out afresh: the slash of 02/1234567 becomes a
// blank, and --e164 applies to a mobile number too.
TEST(PrevodNumberTest, AlreadyNewAndMobileComeOutInTheChosenForm) {
  EXPECT_EQ(RunWith({"02/1234567"}).Out, "02 1234567\n");
  EXPECT_EQ(RunWith({"--e164", "0905 123 456"}).Out, "+421905123456\n");
  const Result json = RunWith({"--json", "0905 123456"});
  EXPECT_EQ(json.Status, kExitAllConverted);
  const auto object = nlohmann::json::parse(json.Out);
  EXPECT_EQ(object.at("outcome"), "mobile");
  EXPECT_EQ(object.at("InfoLine"), renumbering::texts::MobileUnchanged);
}

TEST(PrevodStreamTest, StandardInputLineByLine) {
  // Five lines, each with its own trouble: one ended by CR LF, an unknown prefix, an empty one,
  // one with terminal controls, and a last one without a line end.
  const std::string input = "0814 20001\r\n0999 1\n\n\x1b]0;x\x07\n02 1234567";
  // No argument and a lone "-" must mean the same stream.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
    const Result result = RunWith(args, input);
    EXPECT_EQ(result.Status, kExitSomeNotConverted);
    // Line ends are kept as they came: the CR LF stays, and the last line gets no newline. Lines
    // not converted go out byte for byte, the escape included, since standard output carries data.
    EXPECT_EQ(result.Out, "037 6320001\r\n0999 1\n\n\x1b]0;x\x07\n02 1234567");
    // Messages are for a person at a terminal, so here the escape and the bell each become U+FFFD,
    // the bytes EF BF BD. The summary's counts add up to the five lines, the blank one included.
    EXPECT_EQ(result.Err,
              "prevod: (standard input):2: unknown prefix: \"0999 1\"\n"
              "prevod: (standard input):4: letters: \"\xEF\xBF\xBD]0;x\xEF\xBF\xBD\"\n"
              "prevod: 5 lines: 1 converted, 1 already-new, 0 mobile, 1 unknown, 1 unreadable, "
              "1 blank\n");
    // No byte of the input reaches standard error as a control.
    EXPECT_EQ(result.Err.find('\x1b'), std::string::npos);
  }
  // A blank line stays in its place in the output and does not spoil the exit status.
  const Result good = RunWith({"--e164"}, "0814 20001\n\n0905 123456\n");
  EXPECT_EQ(good.Status, kExitAllConverted);
  EXPECT_EQ(good.Out, "+421376320001\n\n+421905123456\n");
  EXPECT_EQ(RunWith({}, "0814 20001\n").Err,
            "prevod: 1 line: 1 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, "
            "0 blank\n");
}

// Running text in the encoding given, or judged from it; the byte A0 is a
// no-break space only in Windows-1250.
TEST(PrevodTextTest, RunningTextIsReadInTheEncodingGivenOrJudged) {
  // The bytes C5 A0 are one letter, Š, in UTF-8, but a letter and a no-break space in
  // Windows-1250. The literal is split because a hexadecimal escape would otherwise take the
  // digits 0814 as its own.
  const std::string input =
      "\xC5\xA0"
      "0814 20001\n";
  const Result judged = RunWith({"--text"}, input);
  EXPECT_EQ(judged.Status, kExitAllConverted);
  // Judged to be UTF-8, the text has a letter right against the digits, so they are not taken for
  // a number and the text comes back unchanged. Finding no number is still a success.
  EXPECT_EQ(judged.Out, input);
  const Result given = RunWith({"--text", "--encoding", "windows-1250"}, input);
  EXPECT_EQ(given.Status, kExitAllConverted);
  // With the encoding given, A0 separates the number from the word before it, and it converts; the
  // two bytes in front stay as they were.
  EXPECT_EQ(given.Out,
            "\xC5\xA0"
            "037 6320001\n");
  const Result utf16 = RunWith({"--text", "--encoding", "utf-16"}, input);
  EXPECT_EQ(utf16.Status, kExitUsage);
  EXPECT_EQ(utf16.Err.find("prevod: --encoding with --text: utf-8 or windows-1250"), 0u)
      << utf16.Err;
}

// The conversion gives the 2001 form; where that has been lengthened since,
// prevod still converts and says so at every door, and the run succeeds.
TEST(PrevodStreamTest, ConvertedNumbersNotOfTodaysPlanAreWarnedOf) {
  // The warning is looked for at each door in the same words: the stream, a single number, the
  // JSON reason and running text.
  const std::string warning = "converted to its 2001 form, which is not a number of today's plan";
  // The fast path's form, the full reader's, a band lengthened to today's.
  const Result lines = RunWith({}, "07 123 4567\n0963 384015\n0801 123456\n0814 20001\n");
  EXPECT_EQ(lines.Status, kExitSomeNotConverted);  // the ambiguous 0963 384015
  EXPECT_EQ(lines.Out, "02 1234567\n0963 384015\n034 123456\n037 6320001\n");
  // The last count overlaps the others: the two warned lines are also among the three converted,
  // which with the one ambiguous line make the four.
  EXPECT_EQ(lines.Err,
            "prevod: (standard input):1: " + warning +
                ": \"07 123 4567\"\n"
                "prevod: (standard input):2: ambiguous: old number or universal access number of "
                "today: \"0963 384015\"\n"
                "prevod: (standard input):3: " +
                warning +
                ": \"0801 123456\"\n"
                "prevod: 4 lines: 3 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, "
                "1 ambiguous, 0 blank, 2 not valid today\n");
  // A warning alone does not fail the run.
  const Result one = RunWith({}, "0801 123456\n");
  EXPECT_EQ(one.Status, kExitAllConverted);
  const Result number = RunWith({"07 123 4567"});
  EXPECT_EQ(number.Status, kExitAllConverted);
  EXPECT_EQ(number.Out, "02 1234567\n");
  EXPECT_EQ(number.Err, "prevod: " + warning + ": \"07 123 4567\"\n");
  const Result json = RunWith({"--json", "0801 123456"});
  // In JSON the warning takes the place of a reason, and valid_today is written just when it is
  // false: the good conversion checked below has no such member at all.
  EXPECT_NE(json.Out.find("\"reason\":\"" + warning + "\""), std::string::npos) << json.Out;
  EXPECT_NE(json.Out.find("\"valid_today\":false"), std::string::npos) << json.Out;
  EXPECT_EQ(RunWith({"--json", "0814 20001"}).Out.find("valid_today"), std::string::npos);
  // Running text counts numbers.
  const Result text = RunWith({"--text"}, "Volajte 07 123 4567 alebo 0814 20001.\n");
  EXPECT_EQ(text.Status, kExitAllConverted);
  EXPECT_EQ(text.Out, "Volajte 02 1234567 alebo 037 6320001.\n");
  // The summary of running text has no count of blanks, since a line is not its unit, but the
  // message still names the line where the number stands.
  EXPECT_EQ(text.Err,
            "prevod: (standard input):1: " + warning +
                ": \"07 123 4567\"\n"
                "prevod: 2 numbers: 2 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, "
                "1 not valid today\n");
}

// Gives each test a directory of its own, made before it and removed with its contents after it,
// for what has to be tested on real files.
class PrevodFilesTest : public testing::Test {
 protected:
  // Binary mode keeps CR LF and zero bytes as given. The stream is a temporary, closed at the end
  // of its statement, so the bytes are in the file before the caller hands its path to a run.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = directory_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  void SetUp() override {
    // The test's name is part of the directory's, so tests of one run do not meet in the same
    // place.
    directory_ =
        std::filesystem::temp_directory_path() /
        ("prevod_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path directory_;
};

TEST_F(PrevodFilesTest, InputsInOrderWithLinesNeverJoined) {
  // The file ends inside its last line. Were the inputs simply strung together, 087 30001 would
  // run into the "abc" of the third file; a newline is put in between, and the empty file adds no
  // line.
  const std::string first = Write("first", "0814 20001\n087 30001");
  const std::string empty = Write("empty", "");
  const std::string second = Write("second", "abc\n0814 20001\n");
  const Result result = RunWith({"--input", first, "--input", empty, "--input", second});
  EXPECT_EQ(result.Out, "037 6320001\n037 7330001\nabc\n037 6320001\n");
  EXPECT_EQ(result.Status, kExitSomeNotConverted);
  EXPECT_NE(result.Err.find("prevod: " + second + ":1: letters: \"abc\"\n"), std::string::npos);
  EXPECT_NE(result.Err.find("prevod: 4 lines: 3 converted"), std::string::npos);
}

TEST_F(PrevodFilesTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  const std::string good = Write("good", "0814 20001\n");
  const std::string missing = (directory_ / "missing").string();
  // The missing file stands first, so the run must go on past the failure to reach the good one,
  // and must still remember the failure for its exit status.
  const Result result = RunWith({"--input", missing, "--input", good});
  EXPECT_EQ(result.Status, kExitFailure);
  EXPECT_EQ(result.Out, "037 6320001\n");
  EXPECT_NE(result.Err.find("prevod: " + missing + ": No such file or directory\n"),
            std::string::npos);
  const Result directory = RunWith({"--input", directory_.string()});
  EXPECT_EQ(directory.Status, kExitFailure);
  EXPECT_NE(directory.Err.find(": Is a directory\n"), std::string::npos);
}

// A file refused (or not found) is named in one line and nothing of it is
// written; the others are converted with their summaries (one for all in the
// line modes, which have none where nothing was read), and the exit status
// is 2.
TEST_F(PrevodFilesTest, ARefusedFileGetsItsRefusalAloneAndTheOthersAreConverted) {
  // The suffix s makes a std::string of the literal's full length; taken as a plain C string it
  // would end at the first zero byte.
  const std::string calc = Write(
      "list.ods", "PK\x03\x04\x0A\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s);
  // The name says CSV and the bytes are the start of a PNG image, so the refusal has to come from
  // the contents.
  const std::string image = Write("image.csv", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
  const std::string text = Write("notes.txt", "Volajte 0814 20001.\n");
  const std::string table = Write("list.csv", "Meno;Tel\nA;0814 20001\n");
  const std::string card = Write("card.vcf", "BEGIN:VCARD\r\nTEL:0814 20001\r\nEND:VCARD\r\n");
  const std::string missing = (directory_ / "missing.txt").string();
  const std::string textSummary =
      "prevod: 1 number: 1 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable\n";
  // This summary follows a file's path, hence the colon at its start, and it counts empty cells;
  // the one for running text above has neither.
  const std::string fileSummary =
      ": 1 number: 1 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, 0 empty";
  // The in-place case stands last because it rewrites list.csv, whose new contents are read back
  // after the loop. Where a refused and a good file go together in --text, the refusal comes
  // before the summary in either order, as that one is written once at the end.
  const struct {
    std::vector<std::string> Args;
    std::string Out, Err;
  } cases[] = {
      {{"--text", calc}, "", "prevod: " + calc + " is a Calc workbook: use --ods\n"},
      {{"--text", image}, "", "prevod: " + image + ": not a text file\n"},
      {{"--text", missing}, "", "prevod: " + missing + ": No such file or directory\n"},
      {{"--text", image, calc},
       "",
       "prevod: " + image + ": not a text file\nprevod: " + calc +
           " is a Calc workbook: use --ods\n"},
      {{"--input", missing}, "", "prevod: " + missing + ": No such file or directory\n"},
      {{"--text", text, calc},
       "Volajte 037 6320001.\n",
       "prevod: " + calc + " is a Calc workbook: use --ods\n" + textSummary},
      {{"--text", calc, text},
       "Volajte 037 6320001.\n",
       "prevod: " + calc + " is a Calc workbook: use --ods\n" + textSummary},
      {{"--csv", calc}, "", "prevod: " + calc + " is a Calc workbook: use --ods\n"},
      {{"--vcard", image}, "", "prevod: " + image + ": not a text file\n"},
      {{"--xlsx", table, "-o", "-"},
       "",
       "prevod: " + table + " is a CSV file, not a workbook: use --csv\n"},
      {{"--ods", card, "-o", "-"},
       "",
       "prevod: " + card + " is a vCard file, not a workbook: use --vcard\n"},
      {{"--ods", text, "-o", (directory_ / "out.ods").string()},
       "",
       "prevod: " + text + " is a text file, not a workbook: use --text\n"},
      {{"--csv", image, "--csv", table, "--in-place", "--no-backup"},
       "",
       "prevod: " + image + ": not a text file\nprevod: " + table +
           ": number columns found: \"Tel\"\nprevod: " + table + fileSummary + "\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args);
    EXPECT_EQ(result.Status, kExitFailure) << c.Err;
    EXPECT_EQ(result.Out, c.Out) << c.Err;
    EXPECT_EQ(result.Err, c.Err);
  }
  // Nothing written of a refused file: no copy, no backup, no new file.
  EXPECT_FALSE(std::filesystem::exists(directory_ / "out.ods"));
  EXPECT_FALSE(std::filesystem::exists(image + ".orig"));
  // The good table beside the refused image was really rewritten in place: the header and the
  // names stay, and the number in the column found is converted.
  std::ifstream converted(table, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(converted), {}),
            "Meno;Tel\nA;037 6320001\n");
}

// Standard input that fails after its bytes, as a disk does.
// An input that fails part way: its lines read before are out and counted,
// the line it cut short unchanged on a line of its own, the next input read
// all the same, and the exit status tells.
TEST_F(PrevodFilesTest, AnInputFailingPartWayKeepsWhatWasRead) {
  const std::string next = Write("next", "087 30001\n");
  // The bytes end in the middle of a second line, so what has been read at the failure is one
  // whole line and a piece of another.
  FailingInput in("0814 20001\n0814 200");
  batch::StringSink out;
  std::ostringstream err;
  const std::vector<const char*> argv = {"prevod", "--input", "-", "--input", next.c_str()};
  const int status = prevod::Run(static_cast<int>(argv.size()), argv.data(),
                                 Streams{.In = in, .Out = out, .Err = err});
  EXPECT_EQ(status, kExitFailure);
  // The piece "0814 200" is not converted, since its missing digits might change the result. It
  // gets a newline so that the next input's first line does not join it.
  EXPECT_EQ(out.Bytes(), "037 6320001\n0814 200\n037 7330001\n");
  EXPECT_NE(err.str().find("prevod: (standard input): Input/output error\n"), std::string::npos)
      << err.str();
  // The two lines counted are the whole one and the one of the next file; the piece cut short is
  // left out.
  EXPECT_NE(err.str().find("prevod: 2 lines: 2 converted"), std::string::npos) << err.str();
}

// A run longer than a second shows its progress on a terminal: the counts
// come whole after a name however long.
TEST_F(PrevodFilesTest, TheProgressLineKeepsItsCountsAfterALongName) {
  // With 150 characters in one folder's name, the path alone would fill a short fixed buffer and
  // push the counts out of the line.
  const std::filesystem::path folder = directory_ / std::string(150, 'd');
  std::filesystem::create_directories(folder);
  const std::string slow = (folder / "slow").string();
  // A named pipe lets the test set the pace of the input, which a regular file would give at once.
  ASSERT_EQ(::mkfifo(slow.c_str(), 0600), 0);
  // A line has 11 bytes, so the loop stops at 95326 lines, 1048586 bytes, just past one mebibyte.
  std::string lines;
  while (lines.size() < (std::size_t{1} << 20)) lines += "0814 20001\n";
  // Opening a pipe for writing waits until somebody opens it for reading, so the writer needs a
  // thread of its own: on this one it would block before Run could start.
  std::thread writer([&slow, &lines] {
    std::ofstream fifo(slow, std::ios::binary);
    fifo << lines << std::flush;
    // The pause takes the run past its first second, and the second batch then gives it something
    // to read, and progress to show, after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    fifo << lines << std::flush;
  });
  batch::StringSource in("");
  batch::StringSink out;
  std::ostringstream err;
  const std::vector<const char*> argv = {"prevod", "--input", slow.c_str()};
  // ErrIsTerminal turns the progress line on although standard error is a string here.
  const int status = prevod::Run(static_cast<int>(argv.size()), argv.data(),
                                 Streams{.In = in, .Out = out, .Err = err, .ErrIsTerminal = true});
  // The thread uses slow and lines by reference, so it has to end before they do. Run reads until
  // the writer closes the pipe, so there is little left to wait for.
  writer.join();
  EXPECT_EQ(status, kExitAllConverted);
  const std::string head = "\x1b[Kprevod: " + slow + " ";
  const std::size_t progress = err.str().find(head);
  ASSERT_NE(progress, std::string::npos) << err.str();
  // The carriage return must follow "MB" directly: a line cut off anywhere in its counts would not
  // match.
  EXPECT_TRUE(std::regex_search(err.str().substr(progress + head.size()),
                                std::regex("^[0-9]+ lines, [0-9]+\\.[0-9] MB\r")))
      << err.str();
}

TEST(PrevodTableTest, CsvAndJsonHoldTheTableExactly) {
  const Result csv = RunWith({"--table"});
  EXPECT_EQ(csv.Status, 0);
  std::vector<std::string> lines;
  std::istringstream stream(csv.Out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // A header and 46 rows. The size is asserted because the lines are indexed below, and with the
  // header at 0 the index of a line is also its row's number.
  ASSERT_EQ(lines.size(), 47u);
  EXPECT_EQ(lines[0], "OldPrefix,OldUto,NewPrefix,NewUto,LocalCalls");
  // A field is quoted when it needs it: the list of local calls has a comma, and the other four
  // fields stand bare.
  EXPECT_EQ(lines[19], "0814,0814 - Zlaté Moravce,037,037 - Nitra,\"Nitra, Zlaté Moravce\"");
  // Row 16's trailing blank is kept by quoting.
  EXPECT_EQ(lines[16],
            "0943,\"0943 - Moldava nad Bodvou \",055,055 - Moldava nad Bodvou,"
            "\"Moldava nad Bodvou, Košice\"");

  const Result json = RunWith({"--table", "--json"});
  const auto rows = nlohmann::json::parse(json.Out);
  ASSERT_EQ(rows.size(), renumbering::RenumberingTable.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const renumbering::RenumberingRow& row = renumbering::RenumberingTable[i];
    EXPECT_EQ(rows[i].at("OldPrefix"), row.OldPrefix);
    EXPECT_EQ(rows[i].at("OldUto"), row.OldUto);
    EXPECT_EQ(rows[i].at("NewPrefix"), row.NewPrefix);
    EXPECT_EQ(rows[i].at("NewUto"), row.NewUto);
    EXPECT_EQ(rows[i].at("LocalCalls"), row.LocalCalls);
  }
  // The lengthening rules stand in their prefix's row, in the order they are
  // tried; every other row has an empty list.
  const auto rule = [](int above, int below, const char* lead) {
    // Pairs of a name and a value in braces make a JSON object. As an example of a rule, 20001
    // lies between 20000 and 39999, so its lead digits 63 go in front: 6320001.
    return nlohmann::json{{"Above", above}, {"Below", below}, {"LeadDigits", lead}};
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    nlohmann::json expected = nlohmann::json::array();
    if (rows[i].at("OldPrefix") == "0814") {
      expected = {rule(20000, 39999, "63"), rule(400000, 499999, "6")};
    } else if (rows[i].at("OldPrefix") == "087") {
      expected = {rule(30000, 39999, "73"), rule(400000, 499999, "7")};
    }
    EXPECT_EQ(rows[i].at("LocalNumberRules"), expected) << rows[i].at("OldPrefix");
  }
}

TEST(PrevodHelpTest, HelpNamesEveryModeAndNotation) {
  const Result help = RunWith({"--help"});
  EXPECT_EQ(help.Status, 0);
  for (const char* text : {"--e164", "--json", "--table", "--input", "+421 (0) 814 20001",
                           "(0814) 20001", "Exit status", "0709"}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
}

// The help is a screenful that points to the manual, and the manual
// describes every option the help lists.
TEST(PrevodHelpTest, HelpIsShortAndTheManualHasEveryOption) {
  const Result help = RunWith({"--help"});
  EXPECT_LE(std::count(help.Out.begin(), help.Out.end(), '\n'), 80);
  EXPECT_NE(help.Out.find("man prevod"), std::string::npos);

  // The manual's path comes from a macro the build must define. The assertion stops here with that
  // path if the file does not open, before the options are looked for in an empty text.
  std::ifstream file(PRECISLOVANIE_MANUAL);
  ASSERT_TRUE(file) << PRECISLOVANIE_MANUAL;
  // The loop below takes out the backslash alone, so "\-\-json" in the page's source becomes
  // "--json".
  std::string manual{std::istreambuf_iterator<char>(file), {}};
  // The page's escapes read as the text they print.
  for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.erase(at, 1);
  // The second group is the option's name. The first wants the line's start, a blank or a comma
  // before it, so a hyphen inside a word does not begin an option.
  const std::regex option(R"((^|[ ,])(-[a-z]|--[a-z0-9][a-z0-9-]*))");
  std::size_t options = 0;
  for (std::istringstream lines(help.Out); !lines.eof();) {
    std::string line;
    std::getline(lines, line);
    // The search starts at 2 to pass over the indent: "  --json  text" is cut at 8, which leaves "
    // --json". A line without a second gap is kept whole.
    line = line.substr(0, line.find("  ", 2));  // the option's names, not its text
    for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it) {
      const std::string name = (*it)[2];
      ++options;
      EXPECT_NE(manual.find(name), std::string::npos) << name;
    }
  }
  // Without this count the test would pass with nothing checked if the help's layout changed and
  // the pattern found no option.
  EXPECT_GT(options, 15u);
}

}  // namespace
}  // namespace prevod
