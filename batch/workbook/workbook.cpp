/*
 * Serves both workbook formats: picks the rewriter for a package, turns the sheet and column
 * options into a plan, and supplies small helpers for cells, tags and counts. RewriteWorkbook is
 * the entry; it checks the package against the kind asked for and turns zip and XML errors into
 * WorkbookError. The .xlsx rewriter gathers header rows and samples, then calls PlanSheets, which
 * asks ChooseSheets and then, sheet by sheet, ChooseColumns or FoundColumns. Its passes over the
 * sheets take cells with PassCell or HoldCell and count them with Tally. Nothing here keeps state
 * between calls.
 */
#include "batch/workbook/workbook.h"

#include <algorithm>

#include "batch/column_names.h"
#include "batch/number_columns.h"
#include "batch/workbook/workbook_parts.h"

namespace batch::workbook {

// The XML stream pulls its input through a lambda that holds this, so reader_ has to be built
// first (it is declared first) and the object must stay where it was built.
PartStream::PartStream(const ZipArchive& archive, const ZipEntry& entry, Compression& compression,
                       Sink* out)
    : reader_(archive, entry, compression),
      xml_([this](char* buffer, std::size_t size) { return reader_.Read(buffer, size); }, out) {}

std::string ReadPart(const ZipArchive& archive, const ZipEntry& entry, Compression& compression) {
  EntryReader reader(archive, entry, compression);
  std::string bytes;
  char buffer[1 << 14];
  while (const std::size_t got = reader.Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

std::string CellName(std::size_t column, std::uint64_t row) {
  std::string letters;
  // Letters have no zero digit, hence the n - 1 at each step: column 27 gives n = 28, then 27 % 26
  // = 1 for B and 27 / 26 = 1 for A, so "AB".
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters + std::to_string(row);
}

std::optional<std::size_t> ColumnOfLetters(std::string_view letters) {
  // Three letters at most, which also keeps n small: ZZZ gives 18277. Lower case is refused below.
  if (letters.empty() || letters.size() > 3) return std::nullopt;
  std::size_t n = 0;
  for (const char c : letters) {
    if (c < 'A' || c > 'Z') return std::nullopt;
    // "AB" goes 1, then 1 * 26 + 2 = 28; the return takes 1 off for column 27, the inverse of
    // CellName.
    n = n * 26 + static_cast<std::size_t>(c - 'A' + 1);
  }
  return n - 1;
}

namespace {

bool IsAllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Quoted(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 20; ++i) {
    if (i > 0) list += ", ";
    list += "\"" + names[i] + "\"";
  }
  if (names.size() > 20) list += ", ...";
  return list;
}

}  // namespace

namespace {

// Cells by column, as a CSV record holds them.
std::vector<std::string> Record(const std::vector<HeaderCell>& cells, std::size_t width) {
  std::vector<std::string> record(width);
  // Columns without a cell stay empty, cells at or past width are dropped, and the last of two
  // cells on one column wins.
  for (const HeaderCell& cell : cells) {
    if (cell.Column < width) record[cell.Column] = cell.Text;
  }
  return record;
}

std::optional<std::vector<std::size_t>> FoundColumns(const std::vector<HeaderCell>& header,
                                                     const SheetRows& sample,
                                                     std::string_view sheet, Missing& missing) {
  // Every record is made width strings long, so the cap bounds what one far cell reference can
  // cost. Cells at columns 0 and 4 alone give a width of 5.
  constexpr std::size_t kMaxWidth = 1 << 14;
  std::size_t width = 0;
  for (const HeaderCell& cell : header) width = std::max(width, cell.Column + 1);
  for (const std::vector<HeaderCell>& row : sample) {
    for (const HeaderCell& cell : row) width = std::max(width, cell.Column + 1);
  }
  width = std::min(width, kMaxWidth);
  std::vector<std::vector<std::string>> records;
  for (const std::vector<HeaderCell>& row : sample) records.push_back(Record(row, width));
  std::vector<std::size_t> columns = FindNumberColumns(Record(header, width), records);
  if (columns.empty()) {
    std::vector<std::string> names;
    for (const HeaderCell& cell : header) names.push_back(cell.Text);
    missing = {MessageForm{N_("sheet \"{}\": no number column found (--column names one)"),
                           {std::string(sheet)}},
               MessageForm{N_("its columns: {}"), {Quoted(names)}}};
    return std::nullopt;
  }
  return columns;
}

}  // namespace

std::optional<std::vector<std::size_t>> ChooseColumns(const WorkbookOptions& options,
                                                      const std::vector<HeaderCell>& header,
                                                      std::string_view sheet, Missing& missing) {
  std::vector<std::string> names;
  for (const HeaderCell& cell : header) names.push_back(cell.Text);
  std::vector<std::size_t> columns;
  // Each option is tried as a number, then as a header name, then as letters, so a header called
  // "B" wins over column B. A bad number, an ambiguous name or a repeated column throws at once; a
  // column not found only returns nullopt, as another sheet may have it.
  for (const std::string& column : options.Columns) {
    std::optional<std::size_t> chosen;
    if (IsAllDigits(column)) {
      // More than six digits count as 0 and end in the error below, which keeps stoul from
      // overflowing.
      const std::size_t number = column.size() > 6 ? 0 : std::stoul(column);
      if (number == 0) {
        throw WorkbookError(MessageForm{N_("column {}: columns count from 1"), {column}});
      }
      chosen = number - 1;
    } else {
      const std::vector<std::size_t> found = MatchColumnName(names, column, options.FoldName);
      if (found.size() > 1) {
        throw WorkbookError(
            MessageForm{N_("more than one column named \"{}\"; give its letter"), {column}});
      }
      // The match is an index into names, and so into header, whose cells can skip columns: the
      // real column is the cell's own.
      if (found.size() == 1) chosen = header[found.front()].Column;
      // Letters need no header cell: "D" is column 3 even where the header stops at C.
      if (!chosen) chosen = ColumnOfLetters(column);
    }
    if (!chosen) {
      missing = {MessageForm{N_("sheet \"{}\": no column named \"{}\" in the header"),
                             {std::string(sheet), column}},
                 MessageForm{N_("its columns: {}"), {Quoted(names)}}};
      return std::nullopt;
    }
    // Compared after resolving, so "B" and "2" clash where no header is named B: both are column
    // 1.
    if (std::find(columns.begin(), columns.end(), *chosen) != columns.end()) {
      // Row 0 gives a name such as "B0"; without its last character it is the letters alone.
      const std::string name = CellName(*chosen, 0);
      throw WorkbookError(
          MessageForm{N_("column {} is given twice"), {name.substr(0, name.size() - 1)}});
    }
    columns.push_back(*chosen);
  }
  // The sheet passes look columns up by binary search, which needs them sorted.
  std::sort(columns.begin(), columns.end());
  return columns;
}

std::vector<bool> ChooseSheets(const WorkbookOptions& options,
                               const std::vector<std::string>& names) {
  std::vector<bool> chosen(names.size(), options.Sheets.empty());
  for (const std::string& sheet : options.Sheets) {
    // The name is tried first, so a sheet called "2" wins over the second sheet. As a number,
    // fewer than six digits keep stoul in range.
    const auto named = std::find(names.begin(), names.end(), sheet);
    if (named != names.end()) {
      chosen[static_cast<std::size_t>(named - names.begin())] = true;
    } else if (IsAllDigits(sheet) && sheet.size() < 6 && std::stoul(sheet) >= 1 &&
               std::stoul(sheet) <= names.size()) {
      chosen[std::stoul(sheet) - 1] = true;
    } else {
      throw WorkbookError(MessageForm{N_("no sheet named \"{}\""), {sheet}},
                          MessageForm{N_("its sheets: {}"), {Quoted(names)}});
    }
  }
  return chosen;
}

std::vector<SheetPlan> PlanSheets(const WorkbookOptions& options,
                                  const std::vector<std::string>& names,
                                  const std::vector<std::optional<std::uint64_t>>& headerRows,
                                  const std::vector<std::vector<HeaderCell>>& headers,
                                  const std::vector<SheetRows>& samples) {
  // The arguments run parallel, one element for each sheet, and so do the plans returned; a sheet
  // that is not read keeps the default plan, with Read false.
  const std::vector<bool> chosen = ChooseSheets(options, names);
  std::vector<SheetPlan> plans(names.size());
  std::optional<Missing> firstMissing;
  bool any = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!chosen[i]) continue;
    Missing missing;
    std::optional<std::vector<std::size_t>> columns;
    if (headerRows[i]) {
      columns = options.Columns.empty() ? FoundColumns(headers[i], samples[i], names[i], missing)
                                        : ChooseColumns(options, headers[i], names[i], missing);
    } else {
      missing = {MessageForm{N_("sheet \"{}\" is empty"), {names[i]}}, {}};
    }
    if (!columns) {
      // A sheet named by --sheet must have them; else the first that lacks
      // them says why, where none has them.
      if (!options.Sheets.empty()) throw WorkbookError(missing.Message, missing.Detail);
      if (!firstMissing) firstMissing = missing;
      continue;
    }
    plans[i] = {.Read = true, .Columns = std::move(*columns), .HeaderRow = *headerRows[i]};
    any = true;
  }
  if (!any) {
    // No plan and no reason for it means that names was empty.
    if (!firstMissing) throw WorkbookError(MessageForm{N_("the workbook has no sheet")});
    throw WorkbookError(firstMissing->Message, firstMissing->Detail);
  }
  return plans;
}

void Tally(const CellAnswer& answer, std::string_view sheet, std::size_t column, std::uint64_t row,
           std::uint64_t times, LineCounts& counts, CellReporter& reporter) {
  if (answer.Blank) {
    counts.Blank += times;
    return;
  }
  for (const CellFinding& finding : answer.Findings) {
    counts[finding.Outcome] += times;
    const bool reported = !finding.Reason.empty();
    // A converted finding that carries a reason counts in two places: under its outcome and in
    // NotValidToday.
    if (reported && finding.Outcome == renumbering::Outcome::Converted) {
      counts.NotValidToday += times;
    }
    if (reported) {
      // The diagnostic only views this local string, so a reporter that keeps the name must copy
      // it.
      const std::string cell = CellName(column, row);
      reporter.Diagnose({.Sheet = sheet,
                         .Cell = cell,
                         .Outcome = finding.Outcome,
                         .Reason = finding.Reason,
                         .Text = finding.Text});
    }
  }
}

void PassCell(XmlStream& xml, XmlToken& token) {
  // Stops at the first token that is no start tag: in <c><v>5</v></c> it reads <v>, then the text,
  // and leaves the rest to the caller. An empty tag reads nothing.
  const std::size_t depth = xml.Depth();
  while (token.Kind == XmlKind::StartTag && xml.Depth() >= depth && xml.Next(token)) {
  }
}

std::string_view HoldCell(XmlStream& xml, XmlToken& token) {
  const std::size_t depth = xml.Depth();
  // The hold has to begin before more is read, or the cell's first bytes would be gone. The caller
  // ends it with Release or Replace.
  xml.Hold(token.Begin);
  if (token.Kind == XmlKind::StartTag) {
    while (xml.Depth() >= depth) {
      if (!xml.Next(token)) break;
    }
  }
  return xml.Held(token.End);
}

std::string AttributeText(std::string_view tag, std::string_view name) {
  XmlAttribute attribute;
  return FindAttribute(tag, name, attribute) ? Decoded(attribute.RawValue) : std::string();
}

std::string WithAttribute(std::string_view tag, const XmlAttribute& attribute,
                          std::string_view rawValue) {
  // ValueBegin is an offset into tag, so the attribute must have been found in this same tag. The
  // new value goes in as given and must be escaped already.
  std::string out(tag.substr(0, attribute.ValueBegin));
  out += rawValue;
  out += tag.substr(attribute.ValueBegin + attribute.RawValue.size());
  return out;
}

bool IsOle2(std::string_view bytes) {
  // A package shorter than eight bytes gives a shorter piece, which compares unequal.
  return bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

WorkbookKind PackageKind(std::string_view package) {
  try {
    const ZipArchive archive(package);
    return archive.Find("mimetype") && !archive.Find("[Content_Types].xml") ? WorkbookKind::Ods
                                                                            : WorkbookKind::Xlsx;
  } catch (const ZipError&) {
    // RewriteWorkbook opens the package again and reports the damage as a WorkbookError.
    return WorkbookKind::Xlsx;
  }
}

WorkbookResult RewriteWorkbook(std::string_view package, WorkbookKind kind,
                               const WorkbookOptions& options, Compression& compression, Sink& sink,
                               CellReporter& reporter) {
  // Tested before the zip is opened; otherwise the zip error would hide this advice.
  if (IsOle2(package)) {
    throw WorkbookError(
        MessageForm{N_("a legacy .xls workbook or one saved with a password (an OLE2 file): open "
                       "it and save it as .xlsx (or .ods), without a password")});
  }
  try {
    const ZipArchive archive(package);
    if (kind == WorkbookKind::Xlsx && !archive.Find("[Content_Types].xml") &&
        archive.Find("mimetype")) {
      throw WorkbookError(MessageForm{N_("an OpenDocument workbook: use --ods")});
    }
    if (kind == WorkbookKind::Ods && archive.Find("[Content_Types].xml")) {
      throw WorkbookError(MessageForm{N_("an Excel workbook: use --xlsx")});
    }
    return kind == WorkbookKind::Xlsx ? RewriteXlsx(archive, options, compression, sink, reporter)
                                      : RewriteOds(archive, options, compression, sink, reporter);
  } catch (const ZipError& error) {
    throw WorkbookError(error.Message());
  } catch (const XmlError& error) {
    throw WorkbookError(error.Message());
  }
}

}  // namespace batch::workbook
