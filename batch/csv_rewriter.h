// Rewrites the numbers of one column of a CSV file (RFC 4180) and keeps every
// other byte: quoting, line endings, a byte-order mark, the encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "batch/line_rewriter.h"
#include "batch/stream.h"

namespace batch {

struct CsvOptions {
  // A header name, or a 1-based column number when it is all digits.
  std::string Column;
  // Comma, semicolon or tab; unset: the one found most often in the first line.
  std::optional<char> Delimiter;
  bool Header = true;
  // Name of a column added right after the converted one, holding each cell
  // as it was before.
  std::optional<std::string> KeepOriginal;
  batch::Format Format = batch::Format::National;  // National or E164
  renumbering::ReadOptions Read{};
  // Worker threads: 0 chooses from the machine, 1 reads on the calling
  // thread alone. The records after the header go to them in pieces of
  // about PieceBytes.
  unsigned Threads = 0;
  std::size_t PieceBytes = 1 << 20;
};

// The options do not fit the file (no such column, ...): nothing was written.
class CsvSetupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Counts of the number column's cells by outcome (lines: records, header
// included; blank: empty cells and empty lines).
struct CsvResult {
  LineCounts Counts;
  char Delimiter = ',';
};

// Cells of the number column longer than this pass through unread.
inline constexpr std::size_t kMaxNumberCellBytes = 4096;
// The header (or first record) is read whole to find the delimiter and the column.
inline constexpr std::size_t kMaxHeaderBytes = 1 << 20;

// Throws CsvSetupError before writing anything, or what source, sink and
// reporter throw.
CsvResult RewriteCsv(Source& source, Sink& sink, const CsvOptions& options, Reporter& reporter);

}  // namespace batch
