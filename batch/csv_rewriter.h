// Rewrites the numbers of some columns of a CSV file (RFC 4180) and keeps
// every other byte: quoting, line endings, a byte-order mark, a "sep=" line,
// the encoding.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "batch/text_encoding.h"
#include "batch/types.h"
#include "renumbering/value_reader.h"

namespace batch {

struct CsvOptions {
  // The number columns: each a header name, or a 1-based column number when
  // it is all digits; none: found (FindNumberColumns).
  std::vector<std::string> Columns;
  // Told the labels of the columns found, before anything is written.
  std::function<void(const std::vector<std::string>&)> ColumnsFound;
  // Comma, semicolon or tab; unset: the one of a "sep=" first line, else the
  // one found most often in the header line.
  std::optional<char> Delimiter;
  bool Header = true;
  // Names of columns added right after each number column, in the order of
  // Columns, holding each cell as it was before: none, or one a column.
  std::vector<std::string> KeepOriginal;
  // How the file is written; unset: judged from its first bytes.
  std::optional<TextEncoding> Encoding = std::nullopt;
  // The key a header name (UTF-8) is compared by where no name is the same:
  // case and normalization folded. Unset: only blanks around it are ignored.
  std::function<std::string(std::string_view)> FoldName;
  batch::Format Format = batch::Format::National;  // National or E164
  renumbering::ReadOptions Read{};
  // Worker threads: 0 chooses from the machine, 1 reads on the calling
  // thread alone. The records after the header go to them in pieces of
  // about PieceBytes.
  unsigned Threads = 0;
  std::size_t PieceBytes = 1 << 20;
};

// The options do not fit the file (no such column, ...): nothing was written.
class CsvSetupError : public SetupError {
 public:
  using SetupError::SetupError;
};

// Counts of the number columns' cells by outcome (lines: records, header
// included, and lines before it; blank: empty cells and empty lines).
struct CsvResult {
  LineCounts Counts;
  char Delimiter = ',';
  TextEncoding Encoding = TextEncoding::Utf8;
  // KeepOriginal names with a character the file's encoding lacks.
  std::vector<std::string> LossyKeptNames;
  // The number columns' labels in the order of the file (the header's name,
  // or "column N"), and whether they were found rather than given.
  std::vector<std::string> Columns;
  std::vector<std::size_t> ColumnNumbers;  // from 1
  bool ColumnsFound = false;
  // The header's names in UTF-8 (none without a header).
  std::vector<std::string> Names;
};

// Cells of the number column longer than this pass through unread.
inline constexpr std::size_t kMaxNumberCellBytes = 4096;
// The header (or first record) is read whole to find the delimiter and the column.
inline constexpr std::size_t kMaxHeaderBytes = 1 << 20;

// Throws CsvSetupError before writing anything, or what source, sink and
// reporter throw.
CsvResult RewriteCsv(Source& source, Sink& sink, const CsvOptions& options, Reporter& reporter);

}  // namespace batch
