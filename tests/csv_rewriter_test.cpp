/*
 * Runs CSV texts held in memory through RewriteCsv and compares the bytes, counts and diagnostics
 * that come out with the expected ones. Inputs with an expected output go through Rewrite, which
 * converts a text on one thread, then twice on workers, requires the same result each time and
 * returns the first run for the test to judge. The large comparison of bare and blanked cells
 * calls RewriteOnce instead, since it sets the threads itself. Where a refusal or a special
 * reporter is tested, RewriteCsv is called directly, so that the sink or the reporter is still at
 * hand afterwards.
 */
#include "batch/csv_rewriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/field_rewrite.h"
#include "tests/plan_samples.h"

namespace batch {
namespace {

using renumbering::Outcome;

using Collected = testing_support::CollectedDiagnostics;
using Rewritten = testing_support::Rewritten<CsvResult>;

// Every input is also read a byte at a time and in odd pieces, so that no
// state is lost where a read ends.
constexpr std::size_t kPieceSizes[] = {std::string_view::npos, 1, 2, 7};

// One run with the options just as given. piece limits each read of the input, while
// options.PieceBytes sizes what a worker thread gets; the two are independent, so tests can cross
// them.
Rewritten RewriteOnce(std::string_view in, const CsvOptions& options, std::size_t piece) {
  return testing_support::RewriteInMemory(RewriteCsv, in, options, piece);
}

// On the calling thread alone, and in pieces on worker threads, cut at every
// line or every few lines: the same bytes, counts and diagnostics in order.
Rewritten Rewrite(std::string_view in, CsvOptions options, std::size_t piece) {
  options.Threads = 1;
  const Rewritten alone = RewriteOnce(in, options, piece);
  // The first pair is spelled out because it fixes the element type for the braced second one. A
  // size of 1 byte makes every line a piece of its own, and 64 bytes hold a few short lines.
  for (const auto& [threads, pieceBytes] : {std::pair{3u, std::size_t{1}}, {2u, 64}}) {
    options.Threads = threads;
    options.PieceBytes = pieceBytes;
    const Rewritten inPieces = RewriteOnce(in, options, piece);
    // These checks are EXPECT and not ASSERT, which works only in a function returning void. After
    // a mismatch the loop goes on with the next setting.
    EXPECT_EQ(inPieces.Out, alone.Out) << threads << " threads, pieces of " << pieceBytes;
    EXPECT_EQ(inPieces.Diagnostics, alone.Diagnostics) << threads << " threads";
    EXPECT_EQ(inPieces.Result.Counts.ByOutcome, alone.Result.Counts.ByOutcome);
    EXPECT_EQ(inPieces.Result.Counts.Blank, alone.Result.Counts.Blank);
    EXPECT_EQ(inPieces.Result.Counts.Lines, alone.Result.Counts.Lines);
  }
  // The workers' runs were compared with this one, so a test that checks it against its expected
  // text has checked all three.
  return alone;
}

// The string is a header name or a column number counted from 1, so "2" picks the second column.
// The delimiter is not set, which leaves it to be found in the input.
CsvOptions Column(std::string column) {
  CsvOptions options;
  options.Columns = {std::move(column)};
  return options;
}

// One input with the options for it. Out stays empty where a test expects In back, since that test
// compares with In and does not read Out.
struct Case {
  const char* What;
  std::string In;
  CsvOptions Options;
  std::string Out;
};

TEST(CsvRewriterTest, FilesWithNothingToConvertComeOutByteIdentical) {
  // In Windows-1250 the byte F3 is "ó" and E1 is "á". The options name the column "Telefón" in
  // UTF-8, so it matches only if the difference in encoding is bridged before the names are
  // compared.
  const std::string windows1250Header = "Meno;Telef\xF3n;Pozn\xE1mka\r\n";
  // The last two inputs do hold an old number, 0814 20001, but behind a quote that never closes.
  // The cell then runs to the end of the text, line break included, so the number is no cell of
  // its own and must stay. In the last one the open quote is in the header, which swallows the
  // second line and leaves no record to convert.
  const Case cases[] = {
      {"quoted fields with delimiters, quotes and newlines",
       "Name,Phone,Note\n\"Novák, Ján\",\"037 6320001\",\"he said \"\"hi\"\"\nand left\"\n"
       "x,,\"a,b\"\"\"\n",
       Column("Phone"), ""},
      {"CRLF, no newline at the end", "Name;Phone\r\nA;0905 123456\r\nB;text\r\n\r\nC;\"\"",
       Column("Phone"), ""},
      {"a byte-order mark", "\xEF\xBB\xBFName\tPhone\n\"A\"\t048 4123456\n", Column("Phone"), ""},
      {"Windows-1250", windows1250Header + "Ko\x9Aick\xFD;02 12345678;\xE8\xED\x9Alo\r\n",
       Column("Telefón"), ""},
      {"rows shorter and longer than the header", "a,b,c\n1\n1,2,3,4,5\n\n", Column("c"), ""},
      {"only a header", "Phone", Column("Phone"), ""},
      {"empty", "", Column("Phone"), ""},
      {"stray quotes inside unquoted fields", "P,Q\nab\"c,0905 1\"23\n\"x\"y,z\n", Column("P"), ""},
      {"an open quote at the end", "P,Q\n1,\"0814 20001\n", Column("Q"), ""},
      {"an open quote in the first line, to the end", "P,\"Q\n0814 20001\n", Column("P"), ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.In) << c.What << ", pieces of " << piece;
    }
  }
}

TEST(CsvRewriterTest, OnlyOldNumbersOfTheColumnChange) {
  CsvOptions e164 = Column("Phone");
  e164.Format = Format::E164;
  CsvOptions second = Column("2");
  CsvOptions noHeader = Column("1");
  noHeader.Header = false;
  CsvOptions keep = Column("Phone");
  // KeepOriginal puts a new column right after the converted one and fills it with the cell's old
  // text.
  keep.KeepOriginal = {"Old phone"};
  CsvOptions keepLast = Column("Phone");
  keepLast.KeepOriginal = {"Old, phone"};
  CsvOptions tabGiven = Column("P");
  // The header of its case holds a tab and a comma, so the delimiter is given: cut at tabs, the
  // columns are "P" and "Q,R".
  tabGiven.Delimiter = '\t';
  // In the basic conversion prefix 0814 becomes 037 and 63 goes before the local number, so 0814
  // 20001 turns into 037 6320001, or +421376320001 as E.164. With KeepOriginal a record gains one
  // field even when nothing converts: x becomes x,x and an empty cell becomes two, while a blank
  // line stays blank. Some literals are split after \x8A or \xA0 because a hex escape takes in
  // every hex digit behind it, and the 0814 that follows would become part of it.
  const Case cases[] = {
      {"comma, unquoted", "Name,Phone\nA,0814 20001\nB,0814 20001x\n", Column("Phone"),
       "Name,Phone\nA,037 6320001\nB,0814 20001x\n"},
      {"semicolon found in the header, quoted cell stays quoted",
       "Meno;Phone\r\n\"Ján; st.\";\"0814/20001\"\r\n", Column("Phone"),
       "Meno;Phone\r\n\"Ján; st.\";\"037 6320001\"\r\n"},
      {"tab found in the header, international kept", "Name\tPhone\nA\t+421 814 20001\n",
       Column("Phone"), "Name\tPhone\nA\t+421 37 6320001\n"},
      {"blanks around the number kept", "Phone\n  0814 20001 \n\" 0814 20001\"\n", Column("Phone"),
       "Phone\n  037 6320001 \n\" 037 6320001\"\n"},
      {"E.164", "Phone\n0814 20001\n", e164, "Phone\n+421376320001\n"},
      {"other columns with numbers stay", "Phone,Fax\n0814 20001,0814 20001\n", Column("Phone"),
       "Phone,Fax\n037 6320001,0814 20001\n"},
      {"column by number", "a,b\n0814 20001,0814 20001\n", second, "a,b\n0814 20001,037 6320001\n"},
      {"no header: the first line converts too", "0814 20001\n0814 20001", noHeader,
       "037 6320001\n037 6320001"},
      {"quoted newline before the column", "N,Phone\n\"two\nlines\",0814 20001\n", Column("Phone"),
       "N,Phone\n\"two\nlines\",037 6320001\n"},
      {"keep the original beside it", "Phone,N\r\n0814 20001,a\r\n\"0814 20001\",b\r\nx,c\r\n",
       keep,
       "Phone,Old phone,N\r\n037 6320001,0814 20001,a\r\n\"037 6320001\",\"0814 20001\",b\r\n"
       "x,x,c\r\n"},
      {"keep the original of the last column, a name that needs quotes",
       "N,Phone\r\na,0814 20001\r\n\r\nb,\r\n", keepLast,
       "N,Phone,\"Old, phone\"\r\na,037 6320001,0814 20001\r\n\r\nb,,\r\n"},
      {"keep the original: header quoted like the column's",
       "\"N\",\"Phone\"\n\"a\",\"0814 20001\"\n", keep,
       "\"N\",\"Phone\",\"Old phone\"\n\"a\",\"037 6320001\",\"0814 20001\"\n"},
      {"delimiter given", "P\tQ,R\n0814 20001\tx\n", tabGiven, "P\tQ,R\n037 6320001\tx\n"},
      {"byte-order mark, header name after it", "\xEF\xBB\xBFPhone\n0814 20001\n", Column("Phone"),
       "\xEF\xBB\xBFPhone\n037 6320001\n"},
      {"Windows-1250 header matched, every other byte kept",
       "Meno;Telef\xF3n\r\nKo\x9Aice;0814 20001\r\n", Column("Telefón"),
       "Meno;Telef\xF3n\r\nKo\x9Aice;037 6320001\r\n"},
      {"no-break spaces kept where they are, and no part of a word",
       "Phone\n\"\u00a00814 20001\u00a0\"\nTel.:\u00a00814 20002\n0814 20003\u00a0(pr\u00e1ca)\n"
       "\u0160"
       "0814 20004\n",
       Column("Phone"),
       "Phone\n\"\u00a0037 6320001\u00a0\"\nTel.:\u00a0037 6320002\n037 6320003\u00a0(pr\u00e1ca)\n"
       "\u0160"
       "0814 20004\n"},
      {"Windows-1250: the byte A0 is a no-break space, 8A the letter \u0160",
       "Meno;Telef\xF3n\r\nKo\x9Aice;Tel.:\xA0"
       "0814 20001\xA0\r\nx;\x8A"
       "0814 20001\r\n",
       Column("Telefón"),
       "Meno;Telef\xF3n\r\nKo\x9Aice;Tel.:\xA0"
       "037 6320001\xA0\r\nx;\x8A"
       "0814 20001\r\n"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.Out) << c.What << ", pieces of " << piece;
    }
  }
}

// A cell of nothing but "PREFIX LOCAL" is read in place, by the stream's
// fast path; with a blank on either side it is read by the value reader.
// The two give the same new number, count and diagnostic: every prefix of
// the plan with the band edges, odd forms and random numbers of the plan's
// shape, in the last column and before another, under each way of writing
// and of reading ambiguous numbers.
TEST(CsvRewriterTest, ACellOfJustANumberAnswersAsWithBlanksAroundIt) {
  std::vector<std::string> numbers;
  for (const std::string& prefix : plan_samples::EveryPlanPrefix()) {
    for (const std::string& local : plan_samples::BandEdgeLocalNumbers()) {
      numbers.push_back(prefix + " " + local);
    }
  }
  for (const char* odd : {"0814 020001", "0814 2000", "02 12345678", "02 123456789", "0814  20001",
                          "00421 814", "0 1234", "09 1", "0999 1234567"}) {
    numbers.emplace_back(odd);
  }
  // The seed is fixed so that a failure comes back on the next run. Digits are picked with %
  // because the standard fixes what this engine returns, while the results of its distributions
  // may differ between libraries.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string number = "0";
    // 1 + random() % 3 is drawn once, when the loop starts, and gives one to three digits after
    // the 0; the local number below gets one to nine. For 0814 20001 the counts drawn would be 3
    // and 5.
    for (std::size_t j = 1 + random() % 3; j > 0; --j) number += char('0' + random() % 10);
    number += ' ';
    for (std::size_t j = 1 + random() % 9; j > 0; --j) number += char('0' + random() % 10);
    numbers.push_back(number);
  }
  CsvOptions national = Column("Tel");
  CsvOptions e164 = Column("Tel");
  e164.Format = Format::E164;
  CsvOptions asOld = Column("Tel");
  // Some numbers can be read as an old number or as a mobile of today. This option and the next
  // settle such a number one way or the other, and both readers have to obey them.
  asOld.Read.AmbiguousAsOld = true;
  CsvOptions asMobile = Column("Tel");
  asMobile.Read.AmbiguousAsMobile = true;
  for (const CsvOptions& options : {national, e164, asOld, asMobile}) {
    for (const std::string ending : {"\n", "\r\n"}) {
      for (const bool last : {true, false}) {
        // Each record's cell written bare and with blanks around it.
        const auto record = [&](std::string_view cell) {
          return last ? "x;" + std::string(cell) + ending : std::string(cell) + ";x" + ending;
        };
        std::string bare = record("Tel");
        // Both texts begin with the same bare header record. Blanks go around the numbers only, so
        // the name Tel matches alike in both.
        std::string blanked = bare;
        for (const std::string& number : numbers) {
          bare += record(number);
          blanked += record(" " + number + " ");
        }
        CsvOptions alone = options;
        alone.Threads = 1;
        const Rewritten plain = RewriteOnce(bare, alone, std::string_view::npos);
        const Rewritten spaced = RewriteOnce(blanked, alone, std::string_view::npos);
        // In pieces that end anywhere, near a cell's end too.
        CsvOptions inPieces = options;
        inPieces.Threads = 3;
        inPieces.PieceBytes = 4000;
        const Rewritten pieces = RewriteOnce(bare, inPieces, 4093);
        EXPECT_EQ(pieces.Out, plain.Out);
        EXPECT_EQ(pieces.Diagnostics, plain.Diagnostics);
        // The spaced output is the plain one with the blanks put back.
        std::string expected;
        std::size_t at = 0;
        while (at < plain.Out.size()) {
          const std::size_t end = plain.Out.find(ending, at);
          // This has to end the test. With npos the sum that moves at forward would wrap round to
          // 0 or 1, and the loop would start over without end.
          ASSERT_NE(end, std::string::npos);
          const std::string_view line = std::string_view(plain.Out).substr(at, end - at);
          // The cell after "x;" or before ";x"; the header as it is.
          const std::size_t cell = at == 0 ? 0 : last ? 2 : 0;
          // For the line x;037 6320001 the cell runs from 2 to 13, and for 037 6320001;x from 0 to
          // 11. The header, known by at being 0, gets an empty cell at 0, so the appends below
          // copy it whole and add no blanks.
          const std::size_t cellEnd = at == 0 ? 0 : last ? line.size() : line.size() - 2;
          expected.append(line.substr(0, cell));
          if (at != 0) expected.append(" ").append(line.substr(cell, cellEnd - cell)).append(" ");
          expected.append(line.substr(cellEnd)).append(ending);
          at = end + ending.size();
        }
        EXPECT_EQ(spaced.Out, expected);
        // Diagnostics quote the cell's text, so equality here also means that the outer blanks are
        // left out of what they quote.
        EXPECT_EQ(spaced.Diagnostics, plain.Diagnostics);
        EXPECT_EQ(spaced.Result.Counts.ByOutcome, plain.Result.Counts.ByOutcome);
        EXPECT_EQ(spaced.Result.Counts.NotValidToday, plain.Result.Counts.NotValidToday);
      }
    }
  }
}

// An exporter's "Phone N - Type" says whether the numbers of "Phone N -
// Value" are mobiles, matched by N, before or after them; the labels stay.
TEST(CsvRewriterTest, ALabelColumnSaysMobileBeforeOrAfterItsNumbers) {
  CsvOptions one = Column("Phone 1 - Value");
  CsvOptions two;
  two.Columns = {"Phone 1 - Value", "Phone 2 - Value"};
  CsvOptions keep = Column("Phone 1 - Value");
  keep.KeepOriginal = {"Old"};
  CsvOptions e164 = Column("Phone 1 - Value");
  e164.Format = Format::E164;
  const std::string kAmbiguous = "ambiguous: old number or mobile number of today";
  const struct {
    const char* What;
    std::string In;
    CsvOptions Options;
    std::string Out;
    std::uint64_t Mobile, Ambiguous;
    std::vector<std::string> Diagnostics;
  } cases[] = {
      {"type before",
       "Phone 1 - Type,Phone 1 - Value\nMobile,+421915123456\nWork,+421915123456\n",
       one,
       "Phone 1 - Type,Phone 1 - Value\nMobile,+421915123456\nWork,+421915123456\n",
       1,
       1,
       {"3 Phone 1 - Value: " + kAmbiguous + ": +421915123456"}},
      {"type after",
       "Name,Phone 1 - Value,Phone 1 - Type\nA,+421915123456,Mobile\nB,0814 20001,Mobile\n"
       "C,+421915123456,Work\n",
       one,
       "Name,Phone 1 - Value,Phone 1 - Type\nA,+421915123456,Mobile\nB,037 6320001,Mobile\n"
       "C,+421915123456,Work\n",
       1,
       1,
       {"4 Phone 1 - Value: " + kAmbiguous + ": +421915123456"}},
      {"two pairs, crossed, matched by N",
       "Phone 1 - Value;Phone 2 - Type;Phone 2 - Value;Phone 1 - Type\r\n"
       "+421915123456;Work;+421915123456;Mobile\r\n"
       "\"+421915123456\";\"Mobile\";0814 20001;\"two\nlines\"\r\n",
       two,
       "Phone 1 - Value;Phone 2 - Type;Phone 2 - Value;Phone 1 - Type\r\n"
       "+421915123456;Work;+421915123456;Mobile\r\n"
       "\"+421915123456\";\"Mobile\";037 6320001;\"two\nlines\"\r\n",
       1,
       2,
       {"2 Phone 2 - Value: " + kAmbiguous + ": +421915123456",
        "3 Phone 1 - Value: " + kAmbiguous + ": +421915123456"}},
      {"type after, the original kept, the last record without its line end",
       "Phone 1 - Value,Phone 1 - Label\n0814 20001,Mobile\n+421915123456,Mobile",
       keep,
       "Phone 1 - Value,Old,Phone 1 - Label\n037 6320001,0814 20001,Mobile\n"
       "+421915123456,+421915123456,Mobile",
       1,
       0,
       {}},
      {"type after, E.164, a blank record and an empty cell",
       "Phone 1 - Value;Phone 1 - Label\n+421 915 123 456;Mobil\n\n;Mobil\n",
       e164,
       "Phone 1 - Value;Phone 1 - Label\n+421915123456;Mobil\n\n;Mobil\n",
       1,
       0,
       {}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.Out) << c.What << ", pieces of " << piece;
      // For the first input the output equals the input whether or not the label was heeded, so
      // the counts and diagnostics are what tells the two apart.
      EXPECT_EQ(run.Result.Counts[Outcome::Mobile], c.Mobile) << c.What;
      EXPECT_EQ(run.Result.Counts[Outcome::Ambiguous], c.Ambiguous) << c.What;
      EXPECT_EQ(run.Diagnostics, c.Diagnostics) << c.What;
    }
  }
}

TEST(CsvRewriterTest, KeptColumnNameIsWrittenInTheFilesEncoding) {
  CsvOptions options = Column("Telefón");
  options.KeepOriginal = {"Pôvodné"};
  // F4 is "ô" and E9 is "é" in Windows-1250, the encoding that the header's byte F3 points to.
  // With a single column there is no delimiter to find, and the new column is set off with a
  // comma.
  const Rewritten run = Rewrite("Telef\xF3n\r\n0814 20001\r\n", options, std::string_view::npos);
  EXPECT_EQ(run.Out, "Telef\xF3n,P\xF4vodn\xE9\r\n037 6320001,0814 20001\r\n");
}

TEST(CsvRewriterTest, KeptColumnNameCharactersWindows1250LacksBecomeQuestionMarks) {
  CsvOptions options = Column("Telefón");
  // The name ends in U+FFFD and a telephone sign, three UTF-8 bytes each. Replacement goes by
  // character and not by byte, so the header gets two question marks, not six.
  options.KeepOriginal = {"Pôvodné \xEF\xBF\xBD\xE2\x98\x8E"};
  const Rewritten run = Rewrite("Telef\xF3n\r\n0814 20001\r\n", options, std::string_view::npos);
  EXPECT_EQ(run.Out, "Telef\xF3n,P\xF4vodn\xE9 ??\r\n037 6320001,0814 20001\r\n");
}

TEST(CsvRewriterTest, CountsByOutcomeAndReportsWhatDidNotConvert) {
  const std::string in =
      "Name,Phone\n"
      "\"a\nb\",0814 20001\n"  // the record starts on line 2
      "c,0999 12345\n"         // line 4: unknown prefix
      "d,048 4123456\n"
      "e,0905 123456\n"
      "f,call me\n"  // line 7: not a number
      "g,\n"
      "h,\"0814 \"\"2\"\n";  // line 9: quotes inside
  const Rewritten run = Rewrite(in, Column("Phone"), std::string_view::npos);
  EXPECT_EQ(run.Result.Counts[Outcome::Converted], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::Unknown], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::AlreadyNew], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::Mobile], 1u);
  EXPECT_EQ(run.Result.Counts[Outcome::Unreadable], 2u);
  EXPECT_EQ(run.Result.Counts.Blank, 1u);
  EXPECT_EQ(run.Result.Counts.Lines, 8u);
  ASSERT_EQ(run.Diagnostics.size(), 3u);
  EXPECT_EQ(run.Diagnostics[0], "4 Phone: unknown prefix: 0999 12345");
  EXPECT_EQ(run.Diagnostics[1].substr(0, 9), "7 Phone: ");
  EXPECT_EQ(run.Diagnostics[2], "9 Phone: quotes inside the cell: \"0814 \"\"2\"");
}

TEST(CsvRewriterTest, GiantCellsPassThroughAndAreReported) {
  // Three times the limit, so with reads of 1000 bytes each such cell spans many of them. The cell
  // itself comes out whole, but its kept column is left empty: two commas follow the quoted cell
  // and one follows the cell that ends its record.
  const std::string giant(3 * kMaxNumberCellBytes, '7');
  CsvOptions options = Column("Phone");
  options.KeepOriginal = {"Old"};
  const std::string in = "Phone,N\r\n\"" + giant + "\",a\r\n" + giant + "\r\n";
  const Rewritten run = Rewrite(in, options, 1000);
  EXPECT_EQ(run.Out, "Phone,Old,N\r\n\"" + giant + "\",,a\r\n" + giant + ",\r\n");
  EXPECT_EQ(run.Result.Counts[Outcome::Unreadable], 2u);
  ASSERT_EQ(run.Diagnostics.size(), 2u);
  EXPECT_EQ(run.Diagnostics[0].substr(0, 43), "2 Phone: cell longer than 4096 bytes: \"7777");
}

TEST(CsvRewriterTest, OptionsThatDoNotFitTheFileAreRefusedBeforeAnyOutput) {
  CsvOptions named = Column("Phone");
  named.Header = false;
  // Columns count from 1, so 0 is no column and 3 is one too many for a header of two. A repeated
  // name can be told apart only by number. In the last case the header is ten bytes over the limit
  // and has no line ending.
  const struct {
    std::string In;
    CsvOptions Options;
    std::string Message;
  } cases[] = {
      {"Name,Tel\n", Column("Phone"), "no column named \"Phone\" in the header"},
      {"Phone,Phone\n", Column("Phone"), "more than one column named \"Phone\"; give its number"},
      {"a,b\n", Column("3"), "column 3: the header has only 2 columns"},
      {"a,b\n", Column("0"), "column 0: columns count from 1"},
      {"a,b\n", named, "--column Phone: a column is named only with a header; give its number"},
      {std::string(kMaxHeaderBytes + 10, 'x'), Column("x"), "the first line is longer than 1 MiB"},
  };
  for (const auto& c : cases) {
    StringSource source(c.In);
    StringSink sink;
    Collected reporter;
    try {
      RewriteCsv(source, sink, c.Options, reporter);
      // Reached only if RewriteCsv returns, which for these options is itself the failure.
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const CsvSetupError& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
    EXPECT_EQ(sink.Bytes(), "");
  }
}

// The order given here matters beyond the choice of columns: the names in KeepOriginal are matched
// to it by position.
CsvOptions Columns(std::vector<std::string> columns) {
  CsvOptions options;
  options.Columns = std::move(columns);
  return options;
}

// A folding of ASCII case alone, as cli/ gives a real one.
std::string AsciiLower(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    // Bytes outside A to Z stay as they are, those of UTF-8 letters such as "Ó" among them, so
    // only ASCII letters match regardless of case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

TEST(CsvRewriterTest, SeveralColumnsEachWithTheirOwnKeptColumnAndName) {
  // Fax is named first though Phone comes first in the file. The kept names pair with the columns
  // by their place in the options, while the output follows the file.
  CsvOptions keepBoth = Columns({"Fax", "Phone"});
  keepBoth.KeepOriginal = {"Old fax", "Old phone"};
  CsvOptions folded = Columns({"PHONE", "3"});
  folded.FoldName = AsciiLower;
  const Case cases[] = {
      {"by name and by number, in any order", "Phone;N;Fax\r\n0814 20001;x;0814 20002\r\n",
       Columns({"3", "Phone"}), "Phone;N;Fax\r\n037 6320001;x;037 6320002\r\n"},
      {"a record too short for the second column", "P,Q,R\n0814 20001\n0814 20001,a,0999 1\n",
       Columns({"P", "R"}), "P,Q,R\n037 6320001\n037 6320001,a,0999 1\n"},
      {"the kept columns follow their own, named in the order of the options",
       "Phone,Fax\n0814 20001,0814 20002\n", keepBoth,
       "Phone,Old phone,Fax,Old fax\n037 6320001,0814 20001,037 6320002,0814 20002\n"},
      {"a name matched by its folded key", "Name,phone,x\nA,0814 20001,0814 20002\n", folded,
       "Name,phone,x\nA,037 6320001,037 6320002\n"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.Out) << c.What << ", pieces of " << piece;
    }
  }
  const Rewritten run =
      Rewrite("Phone,Fax\n0999 1,n/a\n", Columns({"Fax", "Phone"}), std::string_view::npos);
  // Within a record the diagnostics follow the cells from left to right, so Phone comes before Fax
  // although the options name Fax first.
  EXPECT_EQ(run.Diagnostics,
            (std::vector<std::string>{"2 Phone: unknown prefix: 0999 1", "2 Fax: letters: n/a"}));
  EXPECT_EQ(run.Result.Counts[Outcome::Unknown] + run.Result.Counts[Outcome::Unreadable], 2u);
}

TEST(CsvRewriterTest, ASepLineAndBlankLinesBeforeTheHeaderAreKept) {
  CsvOptions noHeader = Column("1");
  noHeader.Header = false;
  CsvOptions commaGiven = Column("Tel");
  commaGiven.Delimiter = ',';
  // Under sep=, the header Tel;x,y has the columns "Tel;x" and "y", though it holds a semicolon as
  // well. A delimiter in the options outranks the sep= line, which is copied all the same. A text
  // of blank lines only, or of sep= alone, has no header to search, so the missing Tel is no error
  // there.
  const Case cases[] = {
      {"sep= as spreadsheets write it", "sep=;\r\nMeno;Tel\r\nA,B;0814 20001\r\n", Column("Tel"),
       "sep=;\r\nMeno;Tel\r\nA,B;037 6320001\r\n"},
      {"sep= after a byte-order mark, then blank lines",
       "\xEF\xBB\xBFsep=,\n\n\r\nTel;x,y\n0814 20001,a;b\n", Column("Tel;x"),
       "\xEF\xBB\xBFsep=,\n\n\r\nTel;x,y\n037 6320001,a;b\n"},
      {"blank lines before the header", "\n\nN,Tel\n\nA,0814 20001\n", Column("Tel"),
       "\n\nN,Tel\n\nA,037 6320001\n"},
      {"no header: sep= is kept, the first record converts", "sep=;\n0814 20001;x\n", noHeader,
       "sep=;\n037 6320001;x\n"},
      {"--delimiter over sep=", "sep=;\nN,Tel\nA,0814 20001\n", commaGiven,
       "sep=;\nN,Tel\nA,037 6320001\n"},
      {"nothing but blank lines", "\n\r\n\n", Column("Tel"), "\n\r\n\n"},
      {"sep= alone", "sep=;", Column("Tel"), "sep=;"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.Out) << c.What << ", pieces of " << piece;
    }
  }
  // Line numbers count the lines before the header.
  const Rewritten run = Rewrite("sep=;\n\nN;Tel\nA;0999 1\n", Column("Tel"), 1);
  EXPECT_EQ(run.Diagnostics, std::vector<std::string>{"4 Tel: unknown prefix: 0999 1"});
}

// English programs write an ASCII header over Slovak names in Windows-1250.
TEST(CsvRewriterTest, TheEncodingIsJudgedPastAnAsciiHeader) {
  // The header fits either encoding, but the bytes E1, 8A and E8 in the records are not valid
  // UTF-8 where they stand. The kept column's name goes into the header in the file's encoding, so
  // records have to be looked at before the header is written.
  const std::string in = "Name,Phone,Note\r\nJ\xE1n,0814 20001,\r\n\x8Akoda,0999 1,\xE8\r\n";
  CsvOptions options = Column("Phone");
  options.KeepOriginal = {"Pôvodné"};
  const Rewritten run = Rewrite(in, options, 3);
  EXPECT_EQ(run.Result.Encoding, TextEncoding::Windows1250);
  EXPECT_EQ(run.Out.substr(0, 25), "Name,Phone,P\xF4vodn\xE9,Note\r\n");
  EXPECT_TRUE(run.Result.LossyKeptNames.empty());
  // Past the sample the file is not read ahead: a late byte of Windows-1250
  // leaves it UTF-8, and --encoding says better.
  const std::string late = "Phone\n" + std::string(kEncodingSampleBytes, 'x') + "\n\xE8\n";
  options.KeepOriginal = {"Pôvodné ☎"};
  for (const std::size_t piece : kPieceSizes) {
    // late holds as many x as the sample has bytes, so its byte E8 lies past the sample's end.
    EXPECT_EQ(Rewrite(late, options, piece).Result.Encoding, TextEncoding::Utf8) << piece;
  }
  options.Encoding = TextEncoding::Windows1250;
  const Rewritten told = Rewrite(late, options, std::string_view::npos);
  EXPECT_EQ(told.Out.substr(0, 16), "Phone,P\xF4vodn\xE9 ?\n");
  // The name is listed as it was given, with the character that the header now shows as a question
  // mark.
  EXPECT_EQ(told.Result.LossyKeptNames, std::vector<std::string>{"Pôvodné ☎"});
}

TEST(CsvRewriterTest, DiagnosticsSayTheFilesEncoding) {
  struct Encoded : Reporter {
    std::vector<TextEncoding> Encodings;
    void Diagnose(const Diagnostic& d) override { Encodings.push_back(d.Encoding); }
  };
  // Both texts hold the letter "č", as E8 in Windows-1250 and as C4 8D in UTF-8. It is no number,
  // so either way its cell is reported, once.
  for (const auto& [in, encoding] :
       {std::pair{std::string("Tel\n\xE8\n"), TextEncoding::Windows1250},
        std::pair{std::string("Tel\n\xC4\x8D\n"), TextEncoding::Utf8}}) {
    StringSource source(in);
    StringSink sink;
    Encoded reporter;
    RewriteCsv(source, sink, Column("Tel"), reporter);
    EXPECT_EQ(reporter.Encodings, std::vector<TextEncoding>{encoding});
  }
}

TEST(CsvRewriterTest, ColumnsThatDoNotFitAreRefusedWithWhatThereIs) {
  CsvOptions folded = Column("TEL");
  folded.FoldName = AsciiLower;
  CsvOptions keepOne = Columns({"1", "2"});
  keepOne.KeepOriginal = {"Old"};
  // In the first case the detail is in UTF-8 although the header holds the byte F3, so names are
  // decoded for the message. "b" and "2" are one column given in two ways, which shows only once
  // the name is looked up in the header. Both tel and Tel fold to the key of TEL, so the name fits
  // two columns.
  const struct {
    std::string In;
    CsvOptions Options;
    std::string Message;
    std::string Detail;
  } cases[] = {
      {"Meno;Telef\xF3n\n", Column("Fax"), "no column named \"Fax\" in the header",
       "its columns: \"Meno\", \"Telefón\""},
      {"tel,Tel\n", folded, "more than one column named \"TEL\"; give its number", ""},
      {"a,b\n", Columns({"b", "2"}), "column 2 is given twice", ""},
      {"a\n", Column("2"), "column 2: the header has only 1 column", ""},
      {"a,b\n", keepOne, "--keep-original goes once with each --column", ""},
  };
  for (const auto& c : cases) {
    StringSource source(c.In);
    StringSink sink;
    Collected reporter;
    try {
      RewriteCsv(source, sink, c.Options, reporter);
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const CsvSetupError& error) {
      EXPECT_EQ(error.what(), c.Message);
      EXPECT_EQ(error.Detail(), c.Detail);
    }
    EXPECT_EQ(sink.Bytes(), "");
  }
}

}  // namespace
}  // namespace batch
