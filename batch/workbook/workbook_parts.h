// What the .xlsx and the .ods rewriters share: reading a zip entry's XML,
// the sheets and columns chosen, cell names, and counting a cell's numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/workbook/cell_text.h"
#include "batch/workbook/workbook.h"
#include "batch/workbook/xml_stream.h"
#include "batch/workbook/zip.h"

namespace batch::workbook {

// A zip entry's XML as it inflates, its bytes (when out is given) passed on.
class PartStream {
 public:
  PartStream(const ZipArchive& archive, const ZipEntry& entry, Compression& compression,
             Sink* out = nullptr);
  XmlStream& Xml() { return xml_; }

 private:
  EntryReader reader_;
  XmlStream xml_;
};

// The whole (small) part, inflated.
std::string ReadPart(const ZipArchive& archive, const ZipEntry& entry, Compression& compression);

// A cell's name: "B7" for column 1 (from 0), row 7.
std::string CellName(std::size_t column, std::uint64_t row);
// "AA" read as column 26 (from 0); nullopt where text is no column's letters.
std::optional<std::size_t> ColumnOfLetters(std::string_view letters);

struct HeaderCell {
  std::size_t Column = 0;
  std::string Text;
};

// Why a sheet has not the columns: the message and its detail.
struct Missing {
  MessageForm Message, Detail;
};

// The number columns of a sheet whose header row is header, in the order of
// Columns (sorted); nullopt where some column is not there, missing saying
// which. Without Columns, those FindNumberColumns finds in the sample rows.
std::optional<std::vector<std::size_t>> ChooseColumns(const WorkbookOptions& options,
                                                      const std::vector<HeaderCell>& header,
                                                      std::string_view sheet, Missing& missing);

// The sheets to read among names (in the workbook's order): each --sheet,
// or all. Throws WorkbookError for a sheet there is not.
std::vector<bool> ChooseSheets(const WorkbookOptions& options,
                               const std::vector<std::string>& names);

// The columns of every sheet chosen, or WorkbookError where a sheet named
// by --sheet lacks one, or where no sheet has them.
struct SheetPlan {
  bool Read = false;
  std::vector<std::size_t> Columns;  // sorted
  std::uint64_t HeaderRow = 0;       // rows up to it are no number cells
};
// Without Columns, a sheet's number columns are found from its header and
// the rows after it (samples), as a CSV file's are.
using SheetRows = std::vector<std::vector<HeaderCell>>;
std::vector<SheetPlan> PlanSheets(const WorkbookOptions& options,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::optional<std::uint64_t>>& headerRows,
                                  const std::vector<std::vector<HeaderCell>>& headers,
                                  const std::vector<SheetRows>& samples);

// Counts a cell's numbers (times over, for repeated cells) and reports those
// that did not convert.
void Tally(const CellAnswer& answer, std::string_view sheet, std::size_t column, std::uint64_t row,
           std::uint64_t times, LineCounts& counts, CellReporter& reporter);

// Each format's rewriter (xlsx.cpp, ods.cpp).
WorkbookResult RewriteXlsx(const ZipArchive& archive, const WorkbookOptions& options,
                           Compression& compression, Sink& sink, CellReporter& reporter);
WorkbookResult RewriteOds(const ZipArchive& archive, const WorkbookOptions& options,
                          Compression& compression, Sink& sink, CellReporter& reporter);

// Attribute value (decoded) of the tag, or empty.
std::string AttributeText(std::string_view tag, std::string_view name);
// The tag with the value of an attribute replaced (the raw value given).
std::string WithAttribute(std::string_view tag, const XmlAttribute& attribute,
                          std::string_view rawValue);

// A cell whose tag was just read, in a sheet pass: passed over where it is not
// wanted (its start tags read past, its content left to the pass's loop), or
// held and read to its end, its bytes given.
void PassCell(XmlStream& xml, XmlToken& token);
std::string_view HoldCell(XmlStream& xml, XmlToken& token);

}  // namespace batch::workbook
