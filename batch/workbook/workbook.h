// Excel (.xlsx) and Calc (.ods) workbooks rewritten in place: only the text
// of the number cells changes; every other zip entry is copied byte for byte
// and every other byte of the changed parts stays.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "batch/types.h"
#include "batch/workbook/compression.h"
#include "renumbering/value_reader.h"

namespace batch::workbook {

enum class WorkbookKind : std::uint8_t { Xlsx, Ods };

struct WorkbookOptions {
  // The number columns: each a header name, a number from 1 (digits alone),
  // or a column's letters (B, AA).
  std::vector<std::string> Columns;
  // The sheets, by name or number from 1; none: every sheet whose header row
  // (its first non-empty row) has the columns.
  std::vector<std::string> Sheets;
  renumbering::ValueOptions Values;
  // The key a header name is compared by where no name is the same (case
  // and normalization folded); unset: only blanks around it are ignored.
  std::function<std::string(std::string_view)> FoldName;
};

// One number cell that did not convert: "SHEET!B7".
struct CellDiagnostic {
  std::string_view Sheet;
  std::string_view Cell;
  renumbering::Outcome Outcome = renumbering::Outcome::Unreadable;
  std::string_view Reason;
  std::string_view Text;
};

class CellReporter {
 public:
  virtual ~CellReporter() = default;
  virtual void Diagnose(const CellDiagnostic& diagnostic) = 0;
};

struct WorkbookResult {
  LineCounts Counts;  // the number cells' numbers; Blank: their empty cells
  bool Changed = false;
  std::vector<std::string> Sheets;  // the sheets read, in order
};

// The package or the options do not fit: nothing was written. One line.
class WorkbookError : public SetupError {
 public:
  using SetupError::SetupError;
};

// The first bytes of an OLE2 compound file: a legacy .xls, or a workbook
// saved with a password.
bool IsOle2(std::string_view bytes);

// The kind of workbook a zip package is by its entries: Calc where it has a
// mimetype and no content types, else Excel (a damaged one too, for the
// rewrite to say what is wrong).
WorkbookKind PackageKind(std::string_view package);

// Writes the rewritten package to sink (the package itself where nothing
// changes). Throws WorkbookError before writing anything.
WorkbookResult RewriteWorkbook(std::string_view package, WorkbookKind kind,
                               const WorkbookOptions& options, Compression& compression, Sink& sink,
                               CellReporter& reporter);

}  // namespace batch::workbook
