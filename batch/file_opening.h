// How a file given for rewriting is opened, the same at every door (prevod,
// the page, the workbook door): what it is (text, a workbook, a binary
// file), its encoding (UTF-16 by its byte-order mark; else UTF-8 or
// Windows-1250, judged past a CSV header), the CSV delimiter, the number
// columns (given, or found), and what is said about it. A file that is no
// text is refused before anything is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "batch/text_encoding.h"
#include "batch/types.h"
#include "batch/utf16.h"

namespace batch {

// What a file is, by what it is asked to be and its first bytes.
enum class FileKind : std::uint8_t {
  Csv,
  Vcard,
  Text,  // running text
  Xlsx,  // an Excel workbook (a zip package with xl/ in it)
  Ods,   // an OpenDocument spreadsheet
  Zip,   // another zip archive
  Ole2,  // an old .xls workbook, or an encrypted one (an OLE2 compound file)
  Binary,
};

// "csv", "vcard", "text", "xlsx", "ods", "zip", "ole2", "binary".
std::string_view FileKindName(FileKind kind);

// What --encoding says.
enum class EncodingChoice : std::uint8_t { Judged, Utf8, Windows1250, Utf16 };
// "utf-8", "utf8", "windows-1250", "cp1250", "utf-16", "utf16" in any case;
// "" is Judged; none for any other text.
std::optional<EncodingChoice> ReadEncodingChoice(std::string_view text);
// ",", ";", a tab, "\t" as two characters, "comma", "semicolon", "tab".
std::optional<char> ReadDelimiterName(std::string_view text);

// So much of a file is looked at to tell text from binary and workbooks.
inline constexpr std::size_t kFirstBlockBytes = 8 << 10;

// Text: no NUL and few control characters (tab, line ends, form feed and the
// end-of-file mark aside) in the first block; UTF-16 with its byte-order mark
// is judged by its code units.
bool LooksLikeText(std::string_view firstBlock, std::optional<ByteOrder> utf16);
// The kind of the first block where it is no text or a workbook; none for
// text.
std::optional<FileKind> KindOfNonText(std::string_view firstBlock, std::optional<ByteOrder> utf16);

// The file is not of the kind asked for: nothing was written. What()
// follows the file's name: ": not a text file", " is an Excel workbook: use
// --xlsx".
class FileRefused : public SetupError {
 public:
  FileRefused(FileKind kind, const std::string& what) : SetupError(what), kind_(kind) {}
  FileKind Kind() const { return kind_; }

 private:
  FileKind kind_;
};

struct OpenRequest {
  // Csv, Vcard, Text, Xlsx or Ods; none: Csv or Vcard (or a workbook, where
  // Workbooks says so) as the first block says.
  std::optional<FileKind> Kind;
  EncodingChoice Encoding = EncodingChoice::Judged;
  // A file refused names the option for it (prevod); the page has none.
  bool NameOptions = true;
  // Asked for none: a workbook is taken too, its kind answered, and a zip
  // whose first block shows no workbook for the workbook reader (the page).
  bool Workbooks = false;
  // CSV: the columns (none: found), the delimiter (none: found), whether the
  // first record is a header, the names of the columns of original cells.
  std::vector<std::string> Columns;
  std::optional<char> Delimiter;
  bool Header = true;
  std::vector<std::string> KeepOriginal;
};

// What a file is by its first block, and its UTF-16 byte order.
struct FileJudgement {
  FileKind Kind = FileKind::Csv;
  std::optional<ByteOrder> Utf16;
};

// The one policy of every door: where a workbook is asked, a workbook of the
// other kind, an old workbook, a text file (CSV, vCard or running text, each
// naming its option) and any other file are refused, and a zip whose first
// block shows no workbook is taken for the workbook reader to judge; where
// text is asked, anything but text is refused. Throws FileRefused.
FileJudgement JudgeFile(std::string_view firstBlock, const OpenRequest& request);

// How the numbers are written and read.
struct RewriteSettings {
  batch::Format Format = batch::Format::National;  // National or E164
  renumbering::ReadOptions Read{};
  unsigned Threads = 0;  // CSV: 0 chooses from the machine
  // CSV: told the columns found, before anything is written.
  std::function<void(const std::vector<std::string>& labels)> ColumnsFound;
};

// What a rewrite answers besides its output.
struct FileAnswer {
  FileKind Kind = FileKind::Csv;
  std::optional<ByteOrder> Utf16;
  TextEncoding Encoding = TextEncoding::Utf8;  // of the text (UTF-16: as UTF-8)
  char Delimiter = ',';                        // CSV
  std::vector<std::string> Columns;            // CSV: the number columns' labels
  std::vector<std::size_t> ColumnNumbers;      // CSV: theirs from 1
  bool ColumnsFound = false;                   // CSV: none given, these found
  std::vector<std::string> Names;              // CSV: the header's, in UTF-8
  LineCounts Counts;
  std::vector<std::string> LossyKeptNames;  // CSV: KeepOriginal names written with '?'
};

// A file opened for rewriting: its first block read and judged. Reading
// fails only later: a failure of the first reads comes again where the
// rewrite reads past what was read.
class OpenedFile {
 public:
  // Throws FileRefused where the file is not of the kind asked
  // (JudgeFile). A workbook's Text() is its bytes.
  OpenedFile(Source& raw, OpenRequest request);
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  FileKind Kind() const { return kind_; }
  std::optional<ByteOrder> Utf16() const { return utf16_; }
  // The text as the rewriters read it: UTF-16 as UTF-8.
  Source& Text() { return decoded_ ? static_cast<Source&>(*decoded_) : prefixed_; }
  // The encoding the rewriter is told; none: it judges.
  std::optional<TextEncoding> Encoding() const;

  // A CSV or vCard file rewritten into bytes (UTF-16 written back as
  // UTF-16). Throws SetupError (the options do not fit the file) before
  // anything is written, or what the source, bytes and reporter throw.
  FileAnswer Rewrite(Sink& bytes, const RewriteSettings& settings, Reporter& reporter);

 private:
  OpenRequest request_;
  FileKind kind_ = FileKind::Csv;
  std::optional<ByteOrder> utf16_;
  std::exception_ptr failure_;
  std::string head_;  // the first block
  FailingAgain rest_;
  PrefixedSource prefixed_;
  std::unique_ptr<Utf16Source> decoded_;
};

}  // namespace batch
