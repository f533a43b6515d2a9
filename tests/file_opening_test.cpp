// The file-opening policy every door shares: text told from binary files and
// workbooks, the name fold, and the number columns found where none is given.
#include "batch/file_opening.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/name_fold.h"
#include "batch/number_columns.h"

namespace batch {
namespace {

using namespace std::string_literals;

// Builds the FF FE mark and then the low byte of each unit before its high byte, whatever the
// machine's own byte order: 'M' becomes 4D 00, U+00F3 becomes F3 00. A character outside the BMP
// would go through as its two surrogate units.
std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The same with the mark FE FF and the high byte first, so 'T' is 00 54. Plain ASCII text thus has
// a NUL at every other byte, which the kind test must accept when the mark is there.
std::string Utf16Be(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// Gives the judgement the first block and the byte-order mark found in the bytes; substr shortens
// itself to a smaller input, so the empty string works too. The mark has to go along because the
// same NUL bytes mean text with it and a binary file without it.
std::optional<FileKind> Judged(const std::string& bytes) {
  return KindOfNonText(bytes.substr(0, kFirstBlockBytes), Utf16ByteOrderMark(bytes));
}

// Literals with a NUL inside need the s suffix: built from a plain char pointer, the string would
// end at the first NUL and the case would test a shorter input.
TEST(FileOpeningTest, RealExportsAreTextAndOtherFilesAreNot) {
  // With "abc" in front these are 100 control bytes of 103, which is binary; the long-line case
  // above it in the table has 1 of 203 and stays text. The cases do not fix where between the two
  // the limit lies.
  const std::string controls(100, '\x01');
  const struct {
    std::string What;
    std::string Bytes;
    // nullopt stands for text, whichever kind of text it is; a value is the kind of non-text
    // found.
    std::optional<FileKind> Kind;
  } cases[] = {
      {"empty", "", std::nullopt},
      {"UTF-8 CSV with a byte-order mark", "\xEF\xBB\xBFMeno;Telef\xC3\xB3n\r\n", std::nullopt},
      {"Windows-1250 Outlook export", "First Name,Business Phone\r\n\x8Akoda,0814 20001\r\n",
       std::nullopt},
      {"Windows-1250 bytes 80..9F", "\x80\x84\x85\x8A\x8E\x9A\x9E;0814 20001\n", std::nullopt},
      {"Excel's Unicode text: UTF-16LE, tabs", Utf16Le(u"Meno\tTelef\u00f3n\r\nJ\u00e1n\t0814\r\n"),
       std::nullopt},
      {"UTF-16BE", Utf16Be(u"Tel\n0814 20001\n"), std::nullopt},
      {"a form feed, a vertical tab and an end-of-file mark", "a\fb\vc\r\n\x1A", std::nullopt},
      {"a few control bytes in a long line", "x\x01y" + std::string(200, 'a'), std::nullopt},
      {"a vCard with a photo", "BEGIN:VCARD\r\nPHOTO;ENCODING=b:iVBORw0KGgo=\r\nEND:VCARD\r\n",
       std::nullopt},
      {"a PNG image", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, FileKind::Binary},
      {"a JPEG image", "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, FileKind::Binary},
      {"a NUL in text", "Meno;Tel\n\0;0814 20001\n"s, FileKind::Binary},
      {"UTF-16 without a byte-order mark", "T\0e\0l\0\n\0"s, FileKind::Binary},
      {"many control bytes", "abc" + controls, FileKind::Binary},
      {"UTF-16 with a mark, then binary", "\xFF\xFE\x01\x00\x02\x00\x03\x00"s, FileKind::Binary},
      {"an Excel workbook", "PK\x03\x04\x14\0\0\0[Content_Types].xml\0xl/workbook.xml"s,
       FileKind::Xlsx},
      {"an Excel workbook, content types first", "PK\x03\x04\x14\0\0\0[Content_Types].xml"s,
       FileKind::Xlsx},
      {"an OpenDocument spreadsheet",
       "PK\x03\x04\x0A\0\0\0mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK"s,
       FileKind::Ods},
      {"a Word document", "PK\x03\x04\x14\0[Content_Types].xml\0word/document.xml"s, FileKind::Zip},
      {"an empty zip", "PK\x05\x06"s + std::string(18, '\0'), FileKind::Zip},
      {"an old .xls workbook", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0"s, FileKind::Ole2},
  };
  for (const auto& c : cases) EXPECT_EQ(Judged(c.Bytes), c.Kind) << c.What;
}

// The refusals begin with a colon or a blank and hold no file name, so they read on from a name
// put before them. A workbook asked for as the wrong workbook kind is refused, while a zip that
// shows no workbook opens when Xlsx is asked for.
TEST(FileOpeningTest, AFileOfAnotherKindIsRefusedWithTheOptionThatFits) {
  const struct {
    std::string Bytes;
    // nullopt leaves the kind to be judged from the bytes.
    std::optional<FileKind> Asked;
    // Whether the refusal may name a command-line option: the same "xl/" package gives " is an
    // Excel workbook: use --xlsx" with it and " is an Excel workbook" without.
    bool NameOptions;
    std::string Refusal;  // empty: opened
  } cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0"s, FileKind::Csv, true, ": not a text file"},
      {"\x89PNG\r\n\x1A\n\0\0"s, FileKind::Text, true, ": not a text file"},
      {"\x89PNG\r\n\x1A\n\0\0"s, std::nullopt, false, ": not a text file"},
      {"PK\x03\x04xl/"s, FileKind::Vcard, true, " is an Excel workbook: use --xlsx"},
      {"PK\x03\x04xl/"s, std::nullopt, false, " is an Excel workbook"},
      {"PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s, FileKind::Text, true,
       " is a Calc workbook: use --ods"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, FileKind::Csv, true,
       " is an old (.xls) or password-protected workbook: save it as .xlsx or CSV"},
      {"Meno;Tel\nA;0814 20001\n", FileKind::Xlsx, true,
       " is a CSV file, not a workbook: use --csv"},
      {"Tel\n0814 20001\n", FileKind::Ods, true, " is a text file, not a workbook: use --text"},
      {"volaj 0814 20001, prosím\nalebo 0814 20002\n", FileKind::Xlsx, true,
       " is a text file, not a workbook: use --text"},
      {"Meno,Tel\n", FileKind::Ods, true, " is a CSV file, not a workbook: use --csv"},
      {Utf16Le(u"Meno\tTel\r\nA\t0814 20001\r\n"), FileKind::Xlsx, true,
       " is a CSV file, not a workbook: use --csv"},
      {"BEGIN:VCARD\r\nTEL:0814 20001\r\nEND:VCARD\r\n", FileKind::Xlsx, true,
       " is a vCard file, not a workbook: use --vcard"},
      {"PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s, FileKind::Xlsx, true,
       " is a Calc workbook: use --ods"},
      {"PK\x03\x04xl/"s, FileKind::Ods, true, " is an Excel workbook: use --xlsx"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s, FileKind::Xlsx, true,
       " is an old (.xls) or password-protected workbook: save it as .xlsx or CSV"},
      {"\x89PNG\r\n\x1A\n\0\0"s, FileKind::Ods, true, ": not a workbook"},
      // Which package a zip is the workbook reader tells from its directory.
      {"PK\x03\x04\x14\0[Content_Types].xml\0word/document.xml"s, FileKind::Xlsx, true, ""},
      {"PK\x03\x04xl/"s, std::nullopt, false, " is an Excel workbook"},
      {"PK\x03\x04xl/"s, FileKind::Xlsx, true, ""},
      {"Tel\n0814 20001\n", FileKind::Csv, true, ""},
      {"Tel\n0814 20001\n", std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    StringSource source(c.Bytes);
    OpenRequest request;
    request.Kind = c.Asked;
    request.NameOptions = c.NameOptions;
    try {
      // The constructor does the judging, so a refusal is thrown here, before any text is read
      // through the object.
      const OpenedFile opened(source, request);
      // Reached when the file opened, so a case that expects a refusal fails here; a case that
      // expects none fails in the handler below, where the message differs from "".
      EXPECT_EQ(c.Refusal, "") << c.Bytes;
    } catch (const FileRefused& refused) {
      EXPECT_EQ(refused.what(), c.Refusal) << c.Bytes;
    }
  }
}

// The counterpart of the unasked workbook refused above: with Workbooks set and no Kind, the same
// sort of package opens and reports its own kind. CSV bytes are still judged as CSV under that
// setting.
TEST(FileOpeningTest, ThePageTakesAWorkbookAsItsKind) {
  const struct {
    std::string Bytes;
    FileKind Kind;
  } cases[] = {
      {"PK\x03\x04\x14\0\0\0[Content_Types].xml\0xl/workbook.xml"s, FileKind::Xlsx},
      {"PK\x03\x04mimetypeapplication/vnd.oasis.opendocument.spreadsheet"s, FileKind::Ods},
      {"Meno;Tel\nA;0814 20001\n", FileKind::Csv},
  };
  for (const auto& c : cases) {
    StringSource source(c.Bytes);
    OpenRequest request;
    request.NameOptions = false;
    request.Workbooks = true;
    const OpenedFile opened(source, request);
    EXPECT_EQ(opened.Kind(), c.Kind) << c.Bytes;
  }
  // A zip that shows no workbook goes to the workbook reader, which tells
  // from its entries; a page asked for CSV refuses it.
  const std::string document = "PK\x03\x04\x14\0[Content_Types].xml\0word/document.xml"s;
  StringSource word(document);
  OpenRequest request;
  request.Workbooks = true;
  EXPECT_EQ(OpenedFile(word, request).Kind(), FileKind::Zip);
  // The end-of-directory signature, with which a zip without entries begins; it has no
  // "PK\x03\x04" entry header.
  const std::string empty = "PK\x05\x06"s;
  StringSource again(empty);
  // Workbooks is still set from the request above, so this shows that an explicit Kind outweighs
  // it.
  request.Kind = FileKind::Csv;
  EXPECT_THROW(OpenedFile(again, request), FileRefused);
}

// The request is left at its defaults. A byte-order mark, blank lines, leading blanks, lower case
// and UTF-16 must not hide the card's first line; whatever has no card is CSV, the empty file
// included.
TEST(FileOpeningTest, ThePageTellsAVcardFromACsvByItsCards) {
  const struct {
    std::string Bytes;
    FileKind Kind;
  } cases[] = {
      {"BEGIN:VCARD\r\nTEL:0814 20001\r\nEND:VCARD\r\n", FileKind::Vcard},
      {"\xEF\xBB\xBF\r\n begin:vcard\r\n", FileKind::Vcard},
      {Utf16Le(u"BEGIN:VCARD\r\n"), FileKind::Vcard},
      {"Meno;Telefon\n", FileKind::Csv},
      {"", FileKind::Csv},
  };
  for (const auto& c : cases) {
    StringSource source(c.Bytes);
    EXPECT_EQ(OpenedFile(source, {}).Kind(), c.Kind) << c.Bytes;
  }
}

// Opening has to read ahead to judge the file. Those bytes must be handed out again by Text(), and
// a read error must reach the reader after them, neither thrown while opening nor lost.
TEST(FileOpeningTest, AFailingFirstReadComesAgainAfterWhatWasRead) {
  class FailsAfter : public Source {
   public:
    std::size_t Read(char* buffer, std::size_t size) override {
      if (given_) throw std::system_error(EIO, std::generic_category());
      given_ = true;
      const std::string_view bytes = "Tel\n0814 20001\n";
      // What does not fit in size is gone, since the next call throws; the test therefore relies
      // on the opener asking for at least these 15 bytes at its first read.
      const std::size_t n = std::min(size, bytes.size());
      bytes.copy(buffer, n);
      return n;
    }

   private:
    bool given_ = false;
  } source;
  OpenedFile opened(source, {});
  char buffer[64];
  // "Tel\n" is 4 bytes and "0814 20001\n" is 11: the whole input comes in one read, although the
  // opener has already taken it from the source.
  EXPECT_EQ(opened.Text().Read(buffer, sizeof buffer), 15u);
  // A return of 0 here would pass for the end of the input and hide that the file was cut short.
  EXPECT_THROW(opened.Text().Read(buffer, sizeof buffer), std::system_error);
}

// A key can have more letters than its name, as "ß" gives "ss" and "Æ" gives "ae". The signs × and
// ÷ sit among the accented letters of Latin-1 and must stay as they are, and bytes that are not
// UTF-8 come back unchanged.
TEST(FileOpeningTest, NamesFoldWithoutCaseAndAccents) {
  const struct {
    std::string Name, Key;
  } cases[] = {
      {"Telefón", "telefon"},
      {"TELEFÓN", "telefon"},
      {"TELEFO\xCC\x81N", "telefon"},  // decomposed
      {"Mobilný", "mobilny"},
      {"Číslo ĽUBOŠ Ťažký Ďalší Ňuňo Řeřicha Ůl Ő Ű Ł",
       "cislo lubos tazky dalsi nuno rericha ul o u l"},
      {"Straße Æsir Œuvre Ĳ", "strasse aesir oeuvre ij"},
      {"× ÷ € ☎", "× ÷ € ☎"},
      {"Mobile Phone", "mobile phone"},
      {"\xFF\xFE", "\xFF\xFE"},  // not UTF-8: its own key
  };
  for (const auto& c : cases) EXPECT_EQ(FoldName(c.Name), c.Key) << c.Name;
}

// Neither a search for "tel" nor a test of how the name begins would do: "Hotel" contains it and
// "Telesná výška" starts with it. The telephone word may also come later, as in "Číslo mobilu",
// and "Type" or "Label" after "Phone 1" turns the column down.
TEST(FileOpeningTest, HeaderWordsOfTelephoneColumns) {
  const struct {
    std::string Name;
    bool Telephone;
  } cases[] = {
      {"Telefón", true},
      {"Telefon", true},
      {"Tel.", true},
      {"tel. č.", true},
      {"Mobil", true},
      {"Mobilný", true},
      {"Mobilní telefon", true},
      {"Fax", true},
      {"Phone", true},
      {"Phone 1 - Value", true},
      {"Business Phone", true},
      {"Home Phone 2", true},
      {"Mobile Phone", true},
      {"Primary Phone", true},
      {"Cell", true},
      {"Telefónne číslo", true},
      {"Číslo mobilu", true},
      {"Phone 1 - Type", false},
      {"Phone 1 - Label", false},
      {"Meno", false},
      {"IČO", false},
      {"Telesná výška", false},
      {"Hotel", false},
      {"E-mail 1 - Value", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesTelephone(c.Name), c.Telephone) << c.Name;
}

// The whole cell has to be a number, blanks around it aside. "81420001" is 0814 20001 without its
// 0, but it looks just like an eight-digit company ID, so both are turned down. An ambiguous
// number counts, since the column still holds telephones.
TEST(FileOpeningTest, CellsOfNumbers) {
  const struct {
    std::string Cell;
    bool Number;
  } cases[] = {
      {"0814 20001", true},
      {"037 6320001", true},
      {"+421 905 123 456", true},
      {" 0905123456 ", true},
      {"0915 123456", true},  // ambiguous
      {"12345678", false},    // IČO: an old number without its 0
      {"81420001", false},
      {"Hlavná 12", false},
      {"", false},
      {"2001-07-01", false},
      {"SK8975000000000012345671", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HoldsNumber(c.Cell), c.Number) << c.Cell;
}

// Cells are consulted when no header names a telephone. The share is taken of non-empty cells and
// 60 % is enough: column b has 3 numbers in 5 such cells and is found, though it would be 3 of 6
// with the empty one counted. Two of five is too few, and a column with no filled cell is not
// found.
TEST(FileOpeningTest, NumberColumnsByHeaderElseByCells) {
  using Records = std::vector<std::vector<std::string>>;
  const struct {
    std::string What;
    // Empty when the file has no header; its first row then counts as cells, so "Telefón" above
    // two numbers leaves 2 of 3, still enough.
    std::vector<std::string> Names;
    Records Cells;
    // Column indexes from 0, in ascending order; the comparison of vectors checks the order too.
    std::vector<std::size_t> Found;
  } cases[] = {
      {"named", {"Meno", "Telefón", "Fax"}, {{"A", "x", "y"}}, {1, 2}},
      {"a name decides over cells", {"Meno", "Tel", "Iné"}, {{"A", "", "0814 20001"}}, {1}},
      {"by cells",
       {"a", "b", "c"},
       {{"A", "0814 20001", "12345678"}, {"B", "037 6320001", "1"}},
       {1}},
      {"60 % of the non-empty cells",
       {"a", "b"},
       {{"0814 20001", "0814 20001"},
        {"0814 20002", "x"},
        {"0814 20003", "0814 20003"},
        {"", "y"},
        {"0814 20004", "0814 20004"},
        {"0814 20005", ""}},
       {0, 1}},
      {"less than 60 %", {"a"}, {{"0814 20001"}, {"x"}, {"y"}, {"0814 20003"}, {"z"}}, {}},
      {"company IDs are no numbers", {"a", "b"}, {{"12345678", "x"}, {"87654321", "y"}}, {}},
      {"no header: the cells alone",
       {},
       {{"Telefón", "x"}, {"0814 20001", "y"}, {"0814 20002", "z"}},
       {0}},
      {"empty columns", {"a", "b"}, {{"", ""}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(FindNumberColumns(c.Names, c.Cells), c.Found) << c.What;
}

}  // namespace
}  // namespace batch
