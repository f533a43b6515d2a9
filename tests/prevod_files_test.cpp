// prevod --csv and --vcard through prevod::Run, standard input, output and
// error in memory: the options that go together, messages and exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/prevod_run.h"

namespace prevod {
namespace {

using testing_support::FailingInput;
using testing_support::Result;
using testing_support::RunWith;

TEST(PrevodFileModesTest, OptionsThatDoNotGoTogetherAreUsageErrors) {
  // Message is the start of the expected error without the program's name. Some rows stop in the
  // middle of the sentence, so the rest of the wording can change without touching them.
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--csv", "a.csv", "--vcard", "b.vcf", "--column", "1"},
       "--csv and --vcard go one at a time"},
      {{"--vcard", "b.vcf", "--column", "1"}, "--column, --delimiter, --no-header and "},
      {{"--column", "1"}, "--column, --delimiter, --no-header and "},
      {{"--in-place"}, "-o, --force, --in-place and --no-backup go with --csv or --vcard"},
      {{"--vcard", "b.vcf", "-o", "x", "--in-place"}, "-o and --in-place go one at a time"},
      {{"--vcard", "b.vcf", "--no-backup"}, "--no-backup goes with --in-place"},
      {{"--vcard", "b.vcf", "--force"}, "--force goes with -o or --in-place"},
      {{"--vcard", "-", "--in-place"}, "--in-place needs a file, not standard input"},
      {{"--csv", "a.csv", "--column", "1", "--delimiter", "|"}, "--delimiter: a comma,"},
      {{"--vcard", "b.vcf", "0814 20001"}, "--csv and --vcard take no operand"},
      {{"--vcard", "b.vcf", "--json"}, "--json does not go with --csv or --vcard"},
  };
  // All rows run through the same source lines, so each check of the status carries the message to
  // show which row failed.
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args);
    EXPECT_EQ(result.Status, kExitUsage) << c.Message;
    // A position of 0 means that standard error begins with the message. Mere presence further
    // down would not do, as find would then give another position or npos.
    EXPECT_EQ(result.Err.find("prevod: " + c.Message), 0u) << result.Err;
    EXPECT_EQ(result.Out, "");
  }
}

// These rows give whole messages, unlike those of the test above. They also set limits on counts:
// two files need --in-place, and one --keep-original against two --column options is refused,
// since the two are paired by their order.
TEST(PrevodFileModesTest, SeveralFilesColumnsAndOutputsThatDoNotGoTogether) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--csv", "a.csv", "--csv", "b.csv", "--column", "1"},
       "several files go with --in-place (-o and standard output take one file)"},
      {{"--vcard", "a.vcf", "--vcard", "b.vcf", "-o", "c.vcf"},
       "several files go with --in-place (-o and standard output take one file)"},
      {{"--vcard", "a.vcf", "--vcard", "-", "--in-place"},
       "--in-place needs a file, not standard input"},
      {{"--csv", "a.csv", "--column", "1", "--column", "2", "--keep-original", "Old"},
       "--keep-original goes once with each --column, in the same order"},
      {{"--csv", "a.csv", "--column", "1", "-o", ""},
       "-o needs a file name (- is standard output)"},
      {{"--csv", "a.csv", "--column", "1", "--encoding", "latin1"},
       "--encoding: utf-8, windows-1250 or utf-16"},
      {{"--encoding", "utf-8"}, "--encoding goes with --csv, --vcard or --text"},
  };
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args);
    EXPECT_EQ(result.Status, kExitUsage) << c.Message;
    // The newline in the expected text makes this the complete first line, so a longer message
    // would fail. What follows that line is left open.
    EXPECT_EQ(result.Err.find("prevod: " + c.Message + "\n"), 0u) << result.Err;
  }
}

TEST(PrevodFileModesTest, AFileThatIsNoVcardIsAnError) {
  // The inputs are an empty file, a CSV file and a bare TEL line. The last shows that a property
  // which could be converted is not enough without a BEGIN:VCARD line before it.
  for (const std::string in : {"", "Meno;Telefon\n0814 20001\n", "TEL:0814 20001\n"}) {
    const Result result = RunWith({"--vcard", "-"}, in);
    EXPECT_EQ(result.Status, kExitFailure);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err, "prevod: (standard input): no BEGIN:VCARD line: not a vCard file\n");
  }
  // The search for the opening line is lenient: a byte order mark, an empty line, lower case and
  // blanks around the words are all accepted. What was skipped over is still written out byte for
  // byte, and only the TEL value changes.
  const Result card = RunWith({"--vcard", "-", "-o", "-"},
                              "\xEF\xBB\xBF\r\n begin:vcard \r\nTEL:0814 20001\r\nEND:VCARD\r\n");
  EXPECT_EQ(card.Status, kExitAllConverted);
  EXPECT_EQ(card.Out, "\xEF\xBB\xBF\r\n begin:vcard \r\nTEL:037 6320001\r\nEND:VCARD\r\n");
}

// Without --column the columns are chosen by their header names or, failing that, by their cells,
// and the choice is told on standard error before anything else. A column of eight-digit company
// IDs is passed over. With no column found, or a --keep-original count that does not fit, the run
// ends as a usage error with no output.
TEST(PrevodFileModesTest, NumberColumnsAreFoundWhereNoneIsGiven) {
  // What names the row in a failure, and Err is only the beginning of standard error, so the
  // summary that follows is not spelled out. In the --no-header row the cell "Tel" is data and no
  // number, which is why the status is kExitSomeNotConverted although both numbers are converted.
  const struct {
    std::string What;
    std::vector<std::string> Args;
    std::string In, Out, Err;
    int Status;
  } cases[] = {
      {"by their header names",
       {},
       "Meno;Telef\u00f3n;I\u010cO;Mobil\n"
       "J\u00e1n;0814 20001;12345678;0905 123456\n",
       "Meno;Telef\u00f3n;I\u010cO;Mobil\n"
       "J\u00e1n;037 6320001;12345678;0905 123456\n",
       "prevod: (standard input): number columns found: \"Telef\u00f3n\", \"Mobil\"\n",
       kExitAllConverted},
      {"an exporter's Phone N - Value, not its type",
       {},
       "Name,Phone 1 - Type,Phone 1 - Value\nA,Work,0814 20001\n",
       "Name,Phone 1 - Type,Phone 1 - Value\nA,Work,037 6320001\n",
       "prevod: (standard input): number columns found: \"Phone 1 - Value\"\n",
       kExitAllConverted},
      {"by their cells, company IDs aside",
       {},
       "a,b,c\nx,0814 20001,12345678\ny,037 6320001,87654321\nz,,\n",
       "a,b,c\nx,037 6320001,12345678\ny,037 6320001,87654321\nz,,\n",
       "prevod: (standard input): number columns found: \"b\"\n",
       kExitAllConverted},
      {"with no header by the cells alone",
       {"--no-header"},
       "Tel,x\n0814 20001,y\n0814 20002,z\n",
       "Tel,x\n037 6320001,y\n037 6320002,z\n",
       "prevod: (standard input): number columns found: \"column 1\"\n",
       kExitSomeNotConverted},
      {"--keep-original pairs with the columns found",
       {"--keep-original", "Old 1", "--keep-original", "Old 2"},
       "Tel;Fax\n0814 20001;0814 20002\n",
       "Tel;Old 1;Fax;Old 2\n037 6320001;0814 20001;037 6320002;0814 20002\n",
       "prevod: (standard input): number columns found: \"Tel\", \"Fax\"\n",
       kExitAllConverted},
      {"--keep-original counted against them",
       {"--keep-original", "Old"},
       "Tel;Fax\n0814 20001;0814 20002\n",
       "",
       "prevod: (standard input): --keep-original goes once with each number column (2 columns "
       "found)\n",
       kExitUsage},
      {"--column decides where given",
       {"--column", "3"},
       "Tel;x;y\n0814 20001;0814 20002;0814 20003\n",
       "Tel;x;y\n0814 20001;0814 20002;037 6320003\n",
       "",
       kExitAllConverted},
      {"none: the header's columns listed",
       {},
       "Meno,I\u010cO\nA,12345678\n",
       "",
       "prevod: (standard input): no number column found (--column names one); its columns: "
       "\"Meno\", \"I\u010cO\"\n",
       kExitUsage},
  };
  for (const auto& c : cases) {
    // Args holds only what a row adds to these two, so a row with empty Args is the plain case of
    // a CSV on standard input.
    std::vector<std::string> args = {"--csv", "-"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const Result result = RunWith(args, c.In);
    EXPECT_EQ(result.Status, c.Status) << c.What;
    EXPECT_EQ(result.Out, c.Out) << c.What;
    // Cutting the actual text to the expected length compares the beginnings, and a failure then
    // shows both strings instead of a bare position.
    EXPECT_EQ(result.Err.substr(0, c.Err.size()), c.Err) << c.What << "\n" << result.Err;
  }
}

// A number that can be read as old or as mobile is settled by its label. In the first case
// +421915123456 counts as mobile in the row typed Mobile and as ambiguous in the row typed Work.
// The label does not force everything: 0814 20001 is converted under a mobile label too, and 0963
// 384015 stays ambiguous there.
TEST(PrevodFileModesTest, MobileColumnsAndLabelsSettleWhatIsAmbiguous) {
  // Args is the full command line here, as the rows mix --csv and --vcard. The ambiguous count
  // appears in a Summary only when it is not zero, and the rows that have it are the ones that
  // expect kExitSomeNotConverted. Mobile, already-new and empty cells do not change the status.
  const struct {
    std::string What;
    std::vector<std::string> Args;
    std::string In, Out, Summary;
    int Status;
  } cases[] = {
      {"Phone N - Value: the row's type says mobile",
       {"--csv", "-"},
       "Name,Phone 1 - Type,Phone 1 - Value\nA,Mobile,+421915123456\nB,* Mobile,0814 20001\n"
       "C,Work,+421915123456\n",
       "Name,Phone 1 - Type,Phone 1 - Value\nA,Mobile,+421915123456\nB,* Mobile,037 6320001\n"
       "C,Work,+421915123456\n",
       "3 numbers: 1 converted, 0 already-new, 1 mobile, 0 unknown, 0 unreadable, 1 ambiguous, "
       "0 empty",
       kExitSomeNotConverted},
      {"Phone N - Type after its value, matched by N",
       {"--csv", "-"},
       "Name,Phone 1 - Value,Phone 2 - Value,Phone 2 - Type,Phone 1 - Type\n"
       "A,+421915123456,+421915123456,Work,Mobile\nB,0814 20001,+421915123456,Mobile,Mobile\n",
       "Name,Phone 1 - Value,Phone 2 - Value,Phone 2 - Type,Phone 1 - Type\n"
       "A,+421915123456,+421915123456,Work,Mobile\nB,037 6320001,+421915123456,Mobile,Mobile\n",
       "4 numbers: 1 converted, 0 already-new, 2 mobile, 0 unknown, 0 unreadable, 1 ambiguous, "
       "0 empty",
       kExitSomeNotConverted},
      {"a label column given with --column",
       {"--csv", "-", "--column", "Phone 1 - Value", "--e164"},
       "Phone 1 - Label;Phone 1 - Value\nMobil;+421 915 123 456\n",
       "Phone 1 - Label;Phone 1 - Value\nMobil;+421915123456\n",
       "1 number: 0 converted, 0 already-new, 1 mobile, 0 unknown, 0 unreadable, 0 empty",
       kExitAllConverted},
      {"a column named for mobiles",
       {"--csv", "-"},
       "Meno;Mobil;Telef\u00f3n\nA;0915123456;0915123456\nB;0814 20001;\n",
       "Meno;Mobil;Telef\u00f3n\nA;0915123456;0915123456\nB;037 6320001;\n",
       "4 numbers: 1 converted, 0 already-new, 1 mobile, 0 unknown, 0 unreadable, 1 ambiguous, "
       "1 empty",
       kExitSomeNotConverted},
      {"a label says mobile: a number that would be today's of another kind stays ambiguous",
       {"--csv", "-"},
       "Meno;Mobil\nA;0963 384015\nB;0872913430\nC;0944 123 456\n",
       "Meno;Mobil\nA;0963 384015\nB;0872913430\nC;0944 123 456\n",
       "3 numbers: 0 converted, 0 already-new, 1 mobile, 0 unknown, 0 unreadable, 2 ambiguous, "
       "0 empty",
       kExitSomeNotConverted},
      {"vCard CELL: a shared-cost reading stays ambiguous",
       {"--vcard", "-"},
       "BEGIN:VCARD\nTEL;TYPE=CELL:0872913430\nEND:VCARD\n",
       "BEGIN:VCARD\nTEL;TYPE=CELL:0872913430\nEND:VCARD\n",
       "1 number: 0 converted, 0 already-new, 0 mobile, 0 unknown, 0 unreadable, 1 ambiguous, "
       "0 empty",
       kExitSomeNotConverted},
      {"--ambiguous-as-mobile reads them as today's, labels or not",
       {"--csv", "-", "--ambiguous-as-mobile"},
       "Meno;Mobil\nA;0963 384015\nB;0872913430\nC;0944 123 456\n",
       "Meno;Mobil\nA;0963 384015\nB;0872913430\nC;0944 123 456\n",
       "3 numbers: 0 converted, 2 already-new, 1 mobile, 0 unknown, 0 unreadable, 0 empty",
       kExitAllConverted},
      {"vCard CELL: ambiguous is mobile, surely old converts",
       {"--vcard", "-"},
       "BEGIN:VCARD\nTEL;TYPE=CELL:0814 20001\nTEL;CELL:+421915123456\n"
       "TEL;TYPE=cell;VALUE=uri:tel:+421-814-20001\nEND:VCARD\n",
       "BEGIN:VCARD\nTEL;TYPE=CELL:037 6320001\nTEL;CELL:+421915123456\n"
       "TEL;TYPE=cell;VALUE=uri:tel:+421376320001\nEND:VCARD\n",
       "3 numbers: 2 converted, 0 already-new, 1 mobile, 0 unknown, 0 unreadable, 0 empty",
       kExitAllConverted},
  };
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args, c.In);
    EXPECT_EQ(result.Status, c.Status) << c.What << "\n" << result.Err;
    EXPECT_EQ(result.Out, c.Out) << c.What;
    // The summary is searched for anywhere, since the columns found and the diagnostics of single
    // numbers may come before it. The fixed beginning and the newline still make it match as a
    // whole line.
    EXPECT_NE(result.Err.find("prevod: (standard input): " + c.Summary + "\n"), std::string::npos)
        << c.What << "\n"
        << result.Err;
  }
}

// Files that are not text are recognised by their content, whatever mode was asked for. A workbook
// gets a message that names the fitting option, other binary data only the plain refusal.
TEST(PrevodFileModesTest, AFileThatIsNoTextIsRefusedAndNothingWritten) {
  using namespace std::string_literals;
  // The s suffix is needed because the data holds zero bytes. Built from a plain literal, the
  // string would end at the first of them and the test would feed only a few bytes.
  const std::string image = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\x01\x02"s;
  const std::string workbook = "PK\x03\x04\x14\0\0\0\0\0[Content_Types].xml"s;
  // The start of an archive whose first entry states the media type of an OpenDocument
  // spreadsheet, which is what tells it from an Excel workbook.
  const std::string calc =
      "PK\x03\x04\x0A\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s;
  const struct {
    std::vector<std::string> Args;
    std::string In, Err;
  } cases[] = {
      {{"--csv", "-", "--column", "1"}, image, "(standard input): not a text file"},
      {{"--csv", "-"}, image, "(standard input): not a text file"},
      {{"--vcard", "-"}, image, "(standard input): not a text file"},
      {{"--text"}, image, "(standard input): not a text file"},
      {{"--csv", "-"}, workbook, "(standard input) is an Excel workbook: use --xlsx"},
      {{"--vcard", "-"}, workbook, "(standard input) is an Excel workbook: use --xlsx"},
      {{"--text", "-"}, calc, "(standard input) is a Calc workbook: use --ods"},
  };
  for (const auto& c : cases) {
    const Result result = RunWith(c.Args, c.In);
    EXPECT_EQ(result.Status, kExitFailure) << c.Err;
    EXPECT_EQ(result.Out, "") << c.Err;
    // The 9 is the length of "prevod: ", 8 characters, plus the newline. For "(standard input):
    // not a text file", 33 characters long, the first 42 are compared, so the message must end
    // where the row says it does.
    EXPECT_EQ(result.Err.substr(0, c.Err.size() + 9), "prevod: " + c.Err + "\n") << result.Err;
  }
}

// The reverse of the test above: --xlsx or --ods is given and the input is something else. CSV,
// vCard, plain text and the other workbook kind are each told apart and answered with their own
// option, while empty or unknown data is just "not a workbook".
TEST(PrevodFileModesTest, AFileGivenAsAWorkbookIsRefusedWithTheOptionThatFits) {
  using namespace std::string_literals;
  const std::string calc =
      "PK\x03\x04\x0A\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s;
  // In "\0xl" the escape is the zero byte alone, as x is no octal digit. The letters xl start the
  // name of the workbook part.
  const std::string excel = "PK\x03\x04\x14\0\0\0\0\0[Content_Types].xml\0xl/workbook.xml"s;
  // The file is filled with whole rows until it has at least 64 KiB, so that a CSV is also
  // recognised when it is much longer than the few lines of the other rows.
  std::string longCsv = "Meno;Telefón\r\n";
  while (longCsv.size() < (64 << 10)) longCsv += "Ján Novák;0814 20001\r\n";
  // Refusal continues directly after "(standard input)", so its leading blank or colon is part of
  // the expected text and must be kept in new rows.
  const struct {
    std::string Kind, In, Refusal;
  } cases[] = {
      {"--xlsx", "Meno;Telefón\nA;0814 20001\n", " is a CSV file, not a workbook: use --csv"},
      {"--ods", longCsv, " is a CSV file, not a workbook: use --csv"},
      {"--xlsx", "BEGIN:VCARD\r\nVERSION:3.0\r\nTEL:0814 20001\r\nEND:VCARD\r\n",
       " is a vCard file, not a workbook: use --vcard"},
      {"--ods", "Volajte 0814 20001.\n", " is a text file, not a workbook: use --text"},
      {"--xlsx", "", ": not a workbook"},
      {"--xlsx", calc, " is a Calc workbook: use --ods"},
      {"--ods", excel, " is an Excel workbook: use --xlsx"},
      {"--ods", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"s,
       " is an old (.xls) or password-protected workbook: save it as .xlsx or CSV"},
      {"--xlsx", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, ": not a workbook"},
  };
  for (const auto& c : cases) {
    const Result result = RunWith({c.Kind, "-", "-o", "-"}, c.In);
    EXPECT_EQ(result.Status, kExitFailure) << c.Refusal;
    EXPECT_EQ(result.Out, "") << c.Refusal;
    // Standard error is compared as a whole: the refusal is its only line, with no summary and no
    // second message.
    EXPECT_EQ(result.Err, "prevod: (standard input)" + c.Refusal + "\n") << c.Kind;
  }
}

// A header that ends in a delimiter, with no line end after it: its last,
// empty field read within the record.
TEST(PrevodFileModesTest, AHeaderEndingInADelimiterAtTheEndOfTheFile) {
  // The first list spells out its type so that the element type of the outer list can be deduced.
  // The header is read once with a column given and once with the columns to be found, and both
  // must cope with the missing line end.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--csv", "-", "--column", "1"}, {"--csv", "-"}}) {
    const Result result = RunWith(args, "Tel;");
    // A header with no records has no number that could fail, so the run counts as fully
    // converted.
    EXPECT_EQ(result.Status, kExitAllConverted);
    // No line end is added at the end of the file, and the empty last field keeps its delimiter.
    EXPECT_EQ(result.Out, "Tel;");
  }
}

TEST(PrevodFileModesTest, OneOfEverythingIsSaidInTheSingular) {
  // The header "a" has one column and the option asks for the second, which gives "1 column". The
  // plural is covered by the message "2 columns found" in the test of found columns.
  const Result result = RunWith({"--csv", "-", "--column", "2"}, "a\n");
  EXPECT_EQ(result.Err, "prevod: (standard input): column 2: the header has only 1 column\n");
  const Result one = RunWith({"--csv", "-", "--column", "1"}, "Tel\n0814 20001\n");
  EXPECT_EQ(one.Err,
            "prevod: (standard input): 1 number: 1 converted, 0 already-new, 0 mobile, 0 unknown, "
            "0 unreadable, 0 empty\n");
}

TEST(PrevodFileModesTest, CsvFromStandardInputReportsWithTheColumn) {
  const Result result = RunWith({"--csv", "-", "--column", "Tel", "--e164"},
                                "Meno;Tel\r\nA;0814 20001\r\nB;0999 12345\r\nC;\r\n");
  EXPECT_EQ(result.Status, kExitSomeNotConverted);
  EXPECT_EQ(result.Out, "Meno;Tel\r\nA;+421376320001\r\nB;0999 12345\r\nC;\r\n");
  EXPECT_EQ(result.Err,
            "prevod: (standard input):3: Tel: unknown prefix: \"0999 12345\"\n"
            "prevod: (standard input): 3 numbers: 1 converted, 0 already-new, 0 mobile, "
            "1 unknown, 0 unreadable, 1 empty\n");
}

TEST(PrevodFileModesTest, ATelUriOfAnotherCountryIsForeignNotReported) {
  // The same string serves as input and expected output, so the hyphens inside the URI have to
  // survive as well.
  const std::string card = "BEGIN:VCARD\r\nTEL;VALUE=uri:tel:+420-123-456-789\r\nEND:VCARD\r\n";
  const Result result = RunWith({"--vcard", "-"}, card);
  // A foreign number is not a failure: it leaves the status at kExitAllConverted and shows up only
  // as a count in the summary, which is all that standard error may hold here.
  EXPECT_EQ(result.Status, kExitAllConverted);
  EXPECT_EQ(result.Out, card);
  EXPECT_EQ(result.Err,
            "prevod: (standard input): 1 number: 0 converted, 0 already-new, 0 mobile, 0 unknown, "
            "0 unreadable, 1 foreign, 0 empty\n");
}

TEST(PrevodFileModesTest, VcardWithEveryNumberConvertedExitsZero) {
  // The smallest complete card, with bare line feeds. They must come out as line feeds, as the
  // CRLF of the cards above must stay CRLF.
  const Result result = RunWith({"--vcard", "-"}, "BEGIN:VCARD\nTEL:0814 20001\nEND:VCARD\n");
  EXPECT_EQ(result.Status, kExitAllConverted);
  EXPECT_EQ(result.Out, "BEGIN:VCARD\nTEL:037 6320001\nEND:VCARD\n");
}

// The warning does not undo the conversion: 07 1234567 is written as 02 1234567, counts as
// converted and leaves the status at kExitAllConverted. It adds one diagnostic line and the last
// count of the summary, which 0814 20001 does not raise, as 037 6320001 is valid today.
TEST(PrevodFileModesTest, CellsAndCardsConvertedToNoNumberOfTodayAreWarnedOf) {
  const std::string warning = "converted to its 2001 form, which is not a number of today's plan";
  const Result csv = RunWith({"--csv", "-", "--column", "Tel"},
                             "Meno;Tel\r\nA;07 1234567\r\nB;0872 913 430\r\nC;0814 20001\r\n");
  EXPECT_EQ(csv.Status, kExitAllConverted);
  EXPECT_EQ(csv.Out, "Meno;Tel\r\nA;02 1234567\r\nB;0872 913 430\r\nC;037 6320001\r\n");
  EXPECT_EQ(csv.Err,
            "prevod: (standard input):2: Tel: " + warning +
                ": \"07 1234567\"\n"
                "prevod: (standard input): 3 numbers: 2 converted, 1 already-new, 0 mobile, "
                "0 unknown, 0 unreadable, 0 empty, 1 not valid today\n");
  // The same warning for a card names the property TEL where the CSV names the column. 0989 495042
  // is left as it is and gives no warning.
  const Result vcard =
      RunWith({"--vcard", "-"}, "BEGIN:VCARD\nTEL:0963 84015\nTEL:0989 495042\nEND:VCARD\n");
  EXPECT_EQ(vcard.Status, kExitAllConverted);
  EXPECT_EQ(vcard.Out, "BEGIN:VCARD\nTEL:052 84015\nTEL:0989 495042\nEND:VCARD\n");
  EXPECT_NE(vcard.Err.find("prevod: (standard input):2: TEL: " + warning + ": \"0963 84015\"\n"),
            std::string::npos)
      << vcard.Err;
  // The comma before and the newline after show that the count closes the summary line.
  EXPECT_NE(vcard.Err.find(", 1 not valid today\n"), std::string::npos) << vcard.Err;
}

TEST(PrevodFileModesTest, ACsvThatDoesNotFitTheOptionsIsNamed) {
  const Result result = RunWith({"--csv", "-", "--column", "Phone"}, "Name,Tel\n");
  // The status is that of a usage error, not of a failed file: the name given with --column does
  // not fit, and the message lists the names that would.
  EXPECT_EQ(result.Status, kExitUsage);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err,
            "prevod: (standard input): no column named \"Phone\" in the header; its columns: "
            "\"Name\", \"Tel\"\n");
}

TEST(PrevodFileModesTest, DiagnosticsOfALargeCsvComeInLineOrder) {
  // Pieces of 1 MiB on worker threads: their diagnostics, formatted there,
  // still come out one a record in the order of the lines.
  std::string csv = "Meno;Tel\n";
  std::string expected = csv;
  for (int row = 0; row < 120000; ++row) {
    // The quoted name holds a delimiter and a line break, so each record takes two lines and a
    // line end is not always the end of a record. Splitting the input at any newline would cut
    // records in half.
    const std::string name = "\"Meno " + std::to_string(row) + ";\n druh\u00fd riadok\"";
    csv += name + ";0999 " + std::to_string(10000 + row) + "\n";
    csv += name + ";0814 20001\n";
  }
  const Result result = RunWith({"--csv", "-", "--column", "Tel"}, csv);
  EXPECT_EQ(result.Status, kExitSomeNotConverted);
  // This guards the test's own premise: with less than 4 MiB of input there would be too few
  // pieces to show that their order is kept.
  EXPECT_GT(csv.size(), std::size_t{4} << 20);
  std::istringstream lines(result.Err);
  std::string line;
  int row = 0;
  // The line is read before the count is checked. After the last diagnostic one more line is
  // therefore read, the summary, which the final check finds in line. With the conditions swapped,
  // line would still hold the last diagnostic.
  while (std::getline(lines, line) && row < 120000) {
    EXPECT_EQ(line, "prevod: (standard input):" + std::to_string(3 + 4 * row) +
                        ": Tel: unknown prefix: \"0999 " + std::to_string(10000 + row) + "\"");
    // One line out of order would shift all that follow, so the loop stops at the first failure
    // instead of printing up to 120000 of them.
    if (HasFailure()) break;
    ++row;
  }
  // Fewer diagnostics than expected end the loop without a mismatch when the lines run out, so the
  // count needs its own check.
  EXPECT_EQ(row, 120000);
  EXPECT_EQ(line,
            "prevod: (standard input): 240000 numbers: 120000 converted, 0 already-new, 0 mobile, "
            "120000 unknown, 0 unreadable, 0 empty");
}

// Standard input failing part way: what was converted before goes out
// all the same, and the failure is told.
TEST(PrevodFileModesTest, AnInputFailingPartWayKeepsWhatWasConverted) {
  FailingInput vcard("BEGIN:VCARD\nTEL:0814 20001\nEND:VCARD\nBEGIN:VCARD\nTEL:08");
  const Result vcardResult = RunWith({"--vcard", "-"}, vcard);
  EXPECT_EQ(vcardResult.Status, kExitFailure);
  // Complete lines go out, the second BEGIN:VCARD among them, but the broken off "TEL:08" does
  // not: part of a number must not be taken for a whole one.
  EXPECT_EQ(vcardResult.Out, "BEGIN:VCARD\nTEL:037 6320001\nEND:VCARD\nBEGIN:VCARD\n");
  EXPECT_EQ(vcardResult.Err, "prevod: (standard input): Input/output error\n");

  FailingInput csv("Meno;Tel\nA;0814 20001\nB;08");
  const Result csvResult = RunWith({"--csv", "-", "--column", "Tel"}, csv);
  EXPECT_EQ(csvResult.Status, kExitFailure);
  // For the CSV only the header is required, which leaves open how many of the records before the
  // failure are written.
  EXPECT_TRUE(csvResult.Out.starts_with("Meno;Tel\n")) << csvResult.Out;
  EXPECT_EQ(csvResult.Err, "prevod: (standard input): Input/output error\n");
}

TEST(PrevodFileModesTest, HelpShowsRepeatableOptionsAsGivenOnceForEachValue) {
  const Result result = RunWith({"--help"});
  for (const char* option : {"--input", "--csv", "--vcard", "--column", "--keep-original", "--xlsx",
                             "--ods", "--sheet"}) {
    // The line break and two blanks before the option and the blank after it find the line that
    // describes it, and not a mention in running text or a longer option that begins the same.
    const std::size_t at = result.Out.find(std::string("\n  ") + option + " ");
    // This must be fatal: npos + 1 wraps to 0, so the next line would quietly take the first line
    // of the help for the option's own.
    ASSERT_NE(at, std::string::npos) << option;
    // The position at is that of the newline before the option. With newlines at 100 and 160 this
    // takes 59 characters from 101, the line without either newline.
    const std::string line = result.Out.substr(at + 1, result.Out.find('\n', at + 1) - at - 1);
    EXPECT_EQ(line.find(" ..."), std::string::npos) << line;
    EXPECT_NE(line.find("once for each"), std::string::npos) << line;
  }
  // The phrase is matched across its line break, so wrapping this paragraph of the help
  // differently fails here even if the words stay the same.
  EXPECT_NE(result.Out.find("written all\nthe same"), std::string::npos) << result.Out;
}

TEST(PrevodFileModesTest, HelpDescribesTheFileModes) {
  const Result result = RunWith({"--help"});
  for (const char* text : {"--csv", "--vcard", "--column", "--keep-original", "--in-place",
                           "--no-backup", "FILE.orig"}) {
    // Only the presence of each text is checked, anywhere in the help, so the order and wording of
    // the descriptions stay free.
    EXPECT_NE(result.Out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace prevod
