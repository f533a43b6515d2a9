/*
 * Finds out from the first block of a stream what kind of file it holds, refuses a kind the
 * request does not allow, and hands the text to the rewriter for its kind. OpenedFile does the
 * judging in its constructor, so a refusal is thrown before Rewrite is given a sink. The block is
 * read from the source once; prefixed_ joins it to the rest, so that the rewriter still gets the
 * file from its first byte. UTF-16 text is decoded in front of the rewriter and encoded again
 * behind it, and the rewriter is told UTF-8. Workbooks pass the judgement but are not rewritten
 * here.
 */
#include "batch/file_opening.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "batch/csv_rewriter.h"
#include "batch/line_rewriter.h"
#include "batch/name_fold.h"
#include "batch/vcard_rewriter.h"
#include "renumbering/message_mark.h"

namespace batch {

namespace {

constexpr std::string_view kZipEntry = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";
constexpr std::string_view kOle2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The entry name and its content run together: an ODS package stores its "mimetype" entry first
// and uncompressed, so in the file's bytes the one directly follows the other.
constexpr std::string_view kOdsMimetype = "mimetypeapplication/vnd.oasis.opendocument.spreadsheet";
// Of the first block's characters, text has fewer controls than one in this many.
constexpr std::size_t kControlShare = 10;

// Values from 0x80 up are not counted as controls, since in UTF-8 and Windows-1250 letters are
// made of them.
bool IsControl(std::uint32_t c) {
  // Tab, line feed, vertical tab, form feed, carriage return, and the
  // end-of-file mark old editors put last are text.
  return c < 0x20 ? c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A
                  : c == 0x7F;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed: std::tolower is undefined for a negative value other than
  // EOF, which a plain char above 0x7F may be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Reads the first block; a failure is kept for the rewrite's next read.
std::string ReadFirstBlock(Source& raw, std::exception_ptr& failure) {
  std::string block(kFirstBlockBytes, '\0');
  std::size_t got = 0;
  try {
    // One Read may give fewer bytes than asked for, so reading goes on until the block is full or
    // a read of 0 tells the end.
    while (got < block.size()) {
      const std::size_t read = raw.Read(block.data() + got, block.size() - got);
      if (read == 0) break;
      got += read;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // After a failure too, the bytes that came before it are kept and judged.
  block.resize(got);
  return block;
}

// Whether text reads as a table: its first line holds a delimiter outside
// quotes, and its second line (where there is one) as many of it.
bool LooksLikeCsv(std::string_view text) {
  // Counts commas, semicolons and tabs outside quotes, in that order. A doubled quote inside a
  // quoted cell flips the state twice and so changes nothing. The line "a,b";c with its quotes
  // gives 0 commas and 1 semicolon.
  const auto countsOf = [](std::string_view line) {
    std::array<std::size_t, 3> counts{};
    bool quoted = false;
    for (const char c : line) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      counts[0] += c == ',';
      counts[1] += c == ';';
      counts[2] += c == '\t';
    }
    return counts;
  };
  const std::size_t firstEnd = text.find('\n');
  const std::array<std::size_t, 3> first = countsOf(text.substr(0, firstEnd));
  // With a single line there is nothing to compare, so one delimiter of any sort is enough.
  if (firstEnd == std::string_view::npos || firstEnd + 1 == text.size()) {
    return std::any_of(first.begin(), first.end(), [](std::size_t n) { return n > 0; });
  }
  const std::string_view rest = text.substr(firstEnd + 1);
  const std::size_t secondEnd = rest.find('\n');
  // A second line the first block cuts short says nothing.
  if (secondEnd == std::string_view::npos && text.size() >= kFirstBlockBytes) {
    return std::any_of(first.begin(), first.end(), [](std::size_t n) { return n > 0; });
  }
  const std::array<std::size_t, 3> second = countsOf(rest.substr(0, secondEnd));
  // One delimiter with equal counts is enough. "a;b,c" over "1;2" gives 1 comma and 1 semicolon
  // against 0 and 1: the semicolon agrees, so it is a table. "Hello, you" over "bye" gives 1 comma
  // against 0: no table.
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] > 0 && first[i] == second[i]) return true;
  }
  return false;
}

// What follows the file's name where it is refused as asked: one text of
// the message catalogue.
std::string Refusal(FileKind kind, FileKind asked, bool nameOptions) {
  const bool workbookAsked = asked == FileKind::Xlsx || asked == FileKind::Ods;
  switch (kind) {
    case FileKind::Xlsx:
      return nameOptions ? N_(" is an Excel workbook: use --xlsx") : N_(" is an Excel workbook");
    case FileKind::Ods:
      return nameOptions ? N_(" is a Calc workbook: use --ods") : N_(" is a Calc workbook");
    case FileKind::Ole2:
      return N_(" is an old (.xls) or password-protected workbook: save it as .xlsx or CSV");
    // JudgeFile refuses the three text kinds only where a workbook was asked for, so their
    // messages can say "not a workbook" without looking at asked.
    case FileKind::Csv:
      return nameOptions ? N_(" is a CSV file, not a workbook: use --csv")
                         : N_(" is a CSV file, not a workbook");
    case FileKind::Vcard:
      return nameOptions ? N_(" is a vCard file, not a workbook: use --vcard")
                         : N_(" is a vCard file, not a workbook");
    case FileKind::Text:
      return nameOptions ? N_(" is a text file, not a workbook: use --text")
                         : N_(" is a text file, not a workbook");
    case FileKind::Zip:
    case FileKind::Binary:
      return workbookAsked ? N_(": not a workbook") : N_(": not a text file");
  }
  return {};
}

}  // namespace

std::string_view FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Csv:
      return "csv";
    case FileKind::Vcard:
      return "vcard";
    case FileKind::Text:
      return "text";
    case FileKind::Xlsx:
      return "xlsx";
    case FileKind::Ods:
      return "ods";
    case FileKind::Zip:
      return "zip";
    case FileKind::Ole2:
      return "ole2";
    case FileKind::Binary:
      return "binary";
  }
  return "";
}

// Case is ignored and an empty text means Judged; nullopt is left for a name that is not known.
std::optional<EncodingChoice> ReadEncodingChoice(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower.empty()) return EncodingChoice::Judged;
  if (lower == "utf-8" || lower == "utf8") return EncodingChoice::Utf8;
  if (lower == "windows-1250" || lower == "cp1250") return EncodingChoice::Windows1250;
  if (lower == "utf-16" || lower == "utf16") return EncodingChoice::Utf16;
  return std::nullopt;
}

std::optional<char> ReadDelimiterName(std::string_view text) {
  if (text == "," || text == "comma") return ',';
  if (text == ";" || text == "semicolon") return ';';
  // Tab is taken as the character itself, as a backslash followed by t, or by name.
  if (text == "\t" || text == "\\t" || text == "tab") return '\t';
  return std::nullopt;
}

// A single zero character settles that the block is not text; other controls only count towards a
// share.
bool LooksLikeText(std::string_view firstBlock, std::optional<ByteOrder> utf16) {
  std::size_t characters = 0;
  std::size_t controls = 0;
  const auto take = [&](std::uint32_t c) {
    if (c == 0) return false;
    ++characters;
    if (IsControl(c)) ++controls;
    return true;
  };
  if (utf16) {
    // Begins after the two bytes where a byte-order mark stands; an odd last byte, half a unit, is
    // left out.
    for (std::size_t i = 2; i + 2 <= firstBlock.size(); i += 2) {
      const auto first = static_cast<unsigned char>(firstBlock[i]);
      const auto second = static_cast<unsigned char>(firstBlock[i + 1]);
      // The bytes 41 00 make 0x0041 in little-endian order and 0x4100 in big-endian order.
      if (!take(*utf16 == ByteOrder::LittleEndian ? first | (second << 8) : (first << 8) | second))
        return false;
    }
  } else {
    for (const char c : firstBlock) {
      if (!take(static_cast<unsigned char>(c))) return false;
    }
  }
  // Multiplying avoids a division by zero, and an empty block passes as text. Of 20 characters 2
  // controls still pass (20 <= 20), 3 do not (30 > 20).
  return controls * kControlShare <= characters;
}

// The signatures are tried before the text test, because a zero byte in a zip or OLE2 header would
// otherwise make the file just Binary. nullopt means the block reads as text.
std::optional<FileKind> KindOfNonText(std::string_view firstBlock, std::optional<ByteOrder> utf16) {
  if (firstBlock.starts_with(kZipEntry)) {
    if (firstBlock.find(kOdsMimetype) != std::string_view::npos) return FileKind::Ods;
    if (firstBlock.find("xl/") != std::string_view::npos) return FileKind::Xlsx;
    // Must come before the test for the content types: word-processor and presentation packages
    // have that entry too and would be taken for Excel workbooks.
    if (firstBlock.find("word/") != std::string_view::npos ||
        firstBlock.find("ppt/") != std::string_view::npos) {
      return FileKind::Zip;
    }
    // A package whose parts come later: its content types first.
    if (firstBlock.find("[Content_Types].xml") != std::string_view::npos) return FileKind::Xlsx;
    return FileKind::Zip;
  }
  if (firstBlock.starts_with(kEmptyZip)) return FileKind::Zip;
  if (firstBlock.starts_with(kOle2)) return FileKind::Ole2;
  if (!LooksLikeText(firstBlock, utf16)) return FileKind::Binary;
  return std::nullopt;
}

FileJudgement JudgeFile(std::string_view firstBlock, const OpenRequest& request) {
  FileJudgement judged;
  if (request.Encoding == EncodingChoice::Utf16) {
    // UTF-16 asked for without a mark in the file is read as little-endian. Where UTF-8 or
    // Windows-1250 is asked for, no mark is looked for and Utf16 stays unset.
    judged.Utf16 = Utf16ByteOrderMark(firstBlock).value_or(ByteOrder::LittleEndian);
  } else if (request.Encoding == EncodingChoice::Judged) {
    judged.Utf16 = Utf16ByteOrderMark(firstBlock);
  }
  const FileKind asked = request.Kind.value_or(FileKind::Csv);
  const bool workbookAsked = asked == FileKind::Xlsx || asked == FileKind::Ods;
  // An empty block passes the text test, so without this case the refusal would call an empty file
  // a text file.
  if (workbookAsked && firstBlock.empty()) {
    judged.Kind = FileKind::Binary;  // nothing in it: no workbook
  } else if (const std::optional<FileKind> nonText = KindOfNonText(firstBlock, judged.Utf16)) {
    judged.Kind = *nonText;
  } else if (request.Kind && !workbookAsked) {
    // A text kind the caller names is believed once the block reads as text: a vCard file asked
    // for as CSV is treated as CSV.
    judged.Kind = *request.Kind;
  } else {
    // A vCard where a card begins in the first block (in UTF-16, its ASCII
    // without the zero bytes); else a CSV file, and where a workbook was
    // asked, running text where it reads as no table.
    std::string lower = Lower(firstBlock);
    if (judged.Utf16) std::erase(lower, '\0');
    judged.Kind = lower.find("begin:vcard") != std::string::npos ? FileKind::Vcard
                  : !workbookAsked || LooksLikeCsv(lower)        ? FileKind::Csv
                                                                 : FileKind::Text;
  }
  const bool workbook = judged.Kind == FileKind::Xlsx || judged.Kind == FileKind::Ods;
  bool taken = false;
  if (workbookAsked) {
    // Which package it is the workbook reader tells best, from its
    // directory: a zip whose first block shows no workbook goes to it.
    taken = judged.Kind == asked || judged.Kind == FileKind::Zip;
  } else if (request.Kind) {
    taken = judged.Kind == asked;
  } else {
    // With no kind asked for, packages are let through only to a caller that sets Workbooks.
    taken = judged.Kind == FileKind::Csv || judged.Kind == FileKind::Vcard ||
            (request.Workbooks && (workbook || judged.Kind == FileKind::Zip));
  }
  if (!taken) throw FileRefused(judged.Kind, Refusal(judged.Kind, asked, request.NameOptions));
  return judged;
}

// ReadFirstBlock stores into failure_, and rest_ and prefixed_ are built from what it leaves.
// Members are initialized in the order the class declares them, whatever this list says, so
// failure_, head_, rest_ and prefixed_ must stay declared in that order.
OpenedFile::OpenedFile(Source& raw, OpenRequest request)
    : request_(std::move(request)),
      head_(ReadFirstBlock(raw, failure_)),
      rest_(failure_, raw),
      prefixed_(head_, rest_) {
  const FileJudgement judged = JudgeFile(head_, request_);
  kind_ = judged.Kind;
  utf16_ = judged.Utf16;
  // Zip belongs here since JudgeFile passes on a zip it cannot place. Utf16 may be set for a
  // package when the caller asked for UTF-16, and decoding would ruin its bytes.
  const bool workbook = kind_ == FileKind::Xlsx || kind_ == FileKind::Ods || kind_ == FileKind::Zip;
  if (utf16_ && !workbook) decoded_ = std::make_unique<Utf16Source>(prefixed_, *utf16_);
}

std::optional<TextEncoding> OpenedFile::Encoding() const {
  // A UTF-16 file counts as UTF-8 here, because that is what the rewriter gets after decoding;
  // nullopt leaves the judgement to the rewriter.
  if (utf16_ || request_.Encoding == EncodingChoice::Utf8) return TextEncoding::Utf8;
  if (request_.Encoding == EncodingChoice::Windows1250) return TextEncoding::Windows1250;
  return std::nullopt;
}

FileAnswer OpenedFile::Rewrite(Sink& bytes, const RewriteSettings& settings, Reporter& reporter) {
  FileAnswer answer;
  answer.Kind = kind_;
  answer.Utf16 = utf16_;
  std::unique_ptr<Utf16Sink> encoded;
  if (utf16_) encoded = std::make_unique<Utf16Sink>(bytes, *utf16_);
  // The rewriters write to one Sink and need not know whether an encoder stands before the
  // caller's.
  Sink& sink = encoded ? static_cast<Sink&>(*encoded) : bytes;
  try {
    if (kind_ == FileKind::Csv) {
      CsvOptions options;
      options.Columns = request_.Columns;
      options.ColumnsFound = settings.ColumnsFound;
      options.Delimiter = request_.Delimiter;
      options.Header = request_.Header;
      options.KeepOriginal = request_.KeepOriginal;
      options.Encoding = Encoding();
      options.FoldName = FoldName;
      options.Format = settings.Format;
      options.Read = settings.Read;
      options.Threads = settings.Threads;
      CsvResult result = RewriteCsv(Text(), sink, options, reporter);
      answer.Counts = result.Counts;
      answer.Encoding = result.Encoding;
      answer.Delimiter = result.Delimiter;
      answer.Columns = std::move(result.Columns);
      answer.ColumnNumbers = std::move(result.ColumnNumbers);
      answer.ColumnsFound = result.ColumnsFound;
      answer.Names = std::move(result.Names);
      answer.LossyKeptNames = std::move(result.LossyKeptNames);
    } else if (kind_ == FileKind::Vcard) {
      const VcardOptions options{.Format = settings.Format,
                                 .Read = settings.Read,
                                 .Encoding = Encoding(),
                                 .RequireCard = true};
      const VcardResult result = RewriteVcard(Text(), sink, options, reporter);
      answer.Counts = result.Counts;
      answer.Encoding = result.Encoding;
    } else if (kind_ == FileKind::Text) {
      const LineOptions options{.Format = settings.Format,
                                .Read = settings.Read,
                                .Text = true,
                                .Threads = settings.Threads,
                                .MaxLineBytes = kMaxTextLineBytes};
      answer.Counts = RewriteLines(Text(), sink, options, reporter);
    } else {
      // Reached for Xlsx, Ods and Zip, which the constructor accepts: the caller has to look at
      // the kind before calling Rewrite.
      throw SetupError("a workbook is rewritten by the workbook door");
    }
  } catch (const InputFailed&) {
    // What was converted before the input failed is not lost.
    if (encoded) encoded->Finish();
    throw;
  }
  // Has to follow the rewriter's last write. An exception other than InputFailed leaves without
  // Finish.
  if (encoded) encoded->Finish();
  return answer;
}

}  // namespace batch
