#include "batch/csv_rewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/field_rewrite.h"

namespace batch {
namespace {

using renumbering::Outcome;

using Collected = testing_support::CollectedDiagnostics;
using Rewritten = testing_support::Rewritten<CsvResult>;

// Every input is also read a byte at a time and in odd pieces, so that no
// state is lost where a read ends.
constexpr std::size_t kPieceSizes[] = {std::string_view::npos, 1, 2, 7};

Rewritten RewriteOnce(std::string_view in, const CsvOptions& options, std::size_t piece) {
  return testing_support::RewriteInMemory(RewriteCsv, in, options, piece);
}

// On the calling thread alone, and in pieces on worker threads, cut at every
// line or every few lines: the same bytes, counts and diagnostics in order.
Rewritten Rewrite(std::string_view in, CsvOptions options, std::size_t piece) {
  options.Threads = 1;
  const Rewritten alone = RewriteOnce(in, options, piece);
  for (const auto& [threads, pieceBytes] : {std::pair{3u, std::size_t{1}}, {2u, 64}}) {
    options.Threads = threads;
    options.PieceBytes = pieceBytes;
    const Rewritten inPieces = RewriteOnce(in, options, piece);
    EXPECT_EQ(inPieces.Out, alone.Out) << threads << " threads, pieces of " << pieceBytes;
    EXPECT_EQ(inPieces.Diagnostics, alone.Diagnostics) << threads << " threads";
    EXPECT_EQ(inPieces.Result.Counts.ByOutcome, alone.Result.Counts.ByOutcome);
    EXPECT_EQ(inPieces.Result.Counts.Blank, alone.Result.Counts.Blank);
    EXPECT_EQ(inPieces.Result.Counts.Lines, alone.Result.Counts.Lines);
  }
  return alone;
}

CsvOptions Column(std::string column) {
  CsvOptions options;
  options.Columns = {std::move(column)};
  return options;
}

struct Case {
  const char* What;
  std::string In;
  CsvOptions Options;
  std::string Out;
};

TEST(CsvRewriterTest, FilesWithNothingToConvertComeOutByteIdentical) {
  const std::string windows1250Header = "Meno;Telef\xF3n;Pozn\xE1mka\r\n";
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
  keep.KeepOriginal = {"Old phone"};
  CsvOptions keepLast = Column("Phone");
  keepLast.KeepOriginal = {"Old, phone"};
  CsvOptions tabGiven = Column("P");
  tabGiven.Delimiter = '\t';
  const Case cases[] = {
      {"comma, unquoted", "Name,Phone\nA,0814 20001\nB,0814 20001x\n", Column("Phone"),
       "Name,Phone\nA,037 6320001\nB,0814 20001x\n"},
      {"semicolon found in the header, quoted cell stays quoted",
       "Meno;Phone\r\n\"Ján; st.\";\"0814/20001\"\r\n", Column("Phone"),
       "Meno;Phone\r\n\"Ján; st.\";\"037 6320001\"\r\n"},
      {"tab found in the header", "Name\tPhone\nA\t+421 814 20001\n", Column("Phone"),
       "Name\tPhone\nA\t037 6320001\n"},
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
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : kPieceSizes) {
      const Rewritten run = Rewrite(c.In, c.Options, piece);
      EXPECT_EQ(run.Out, c.Out) << c.What << ", pieces of " << piece;
    }
  }
}

TEST(CsvRewriterTest, KeptColumnNameIsWrittenInTheFilesEncoding) {
  CsvOptions options = Column("Telefón");
  options.KeepOriginal = {"Pôvodné"};
  const Rewritten run = Rewrite("Telef\xF3n\r\n0814 20001\r\n", options, std::string_view::npos);
  EXPECT_EQ(run.Out, "Telef\xF3n,P\xF4vodn\xE9\r\n037 6320001,0814 20001\r\n");
}

TEST(CsvRewriterTest, KeptColumnNameCharactersWindows1250LacksBecomeQuestionMarks) {
  CsvOptions options = Column("Telefón");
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
      ADD_FAILURE() << "accepted: " << c.Message;
    } catch (const CsvSetupError& error) {
      EXPECT_EQ(error.what(), c.Message);
    }
    EXPECT_EQ(sink.Bytes(), "");
  }
}

}  // namespace
}  // namespace batch
