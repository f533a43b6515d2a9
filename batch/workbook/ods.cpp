// .ods (OpenDocument spreadsheet): content.xml holds every sheet. Passes,
// each streaming it: the sheets' header rows; every number cell read,
// counted and reported; then, where some cell changes, the package written
// with content.xml rewritten and every other entry (mimetype first and
// stored) copied as it was.
#include <algorithm>
#include <charconv>

#include "batch/number_columns.h"
#include "batch/workbook/workbook_parts.h"

namespace batch::workbook {

namespace {

using renumbering::Outcome;

constexpr std::string_view kOfficeNamespace = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNamespace = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcextNamespace =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
constexpr std::string_view kContent = "content.xml";

// The prefixes content.xml's root gives the namespaces ("table:").
struct Names {
  std::string Office = "office:", Table = "table:", Text = "text:", Calcext = "calcext:";
};

// Compares with prefix + local without building that string; the size check comes first so that
// both substr calls stay in range.
bool Is(std::string_view name, const std::string& prefix, std::string_view local) {
  return name.size() == prefix.size() + local.size() && name.substr(0, prefix.size()) == prefix &&
         name.substr(prefix.size()) == local;
}

// A namespace the root does not declare keeps its usual prefix from Names. With xmlns:t bound to
// the table namespace, Table becomes "t:".
Names NamesOfRoot(std::string_view tag) {
  Names names;
  std::size_t at = 0;
  XmlAttribute attribute;
  while (NextAttribute(tag, at, attribute)) {
    if (attribute.Name.substr(0, 6) != "xmlns:") continue;
    const std::string prefix = std::string(attribute.Name.substr(6)) + ":";
    const std::string value = Decoded(attribute.RawValue);
    if (value == kOfficeNamespace) names.Office = prefix;
    if (value == kTableNamespace) names.Table = prefix;
    if (value == kTextNamespace) names.Text = prefix;
    if (value == kCalcextNamespace) names.Calcext = prefix;
  }
  return names;
}

bool IsTag(const XmlToken& token) {
  return token.Kind == XmlKind::StartTag || token.Kind == XmlKind::EmptyTag;
}

// A repeat count that is missing, zero, too large for 64 bits or followed by other characters
// counts as 1: "3" gives 3, while "3x" and "0" give 1.
std::uint64_t Repeated(std::string_view tag, const std::string& name) {
  const std::string text = AttributeText(tag, name);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() && n > 0 ? n : 1;
}

// One table:table-cell, read from its bytes.
struct Cell {
  // A view into the bytes given to ReadCell, valid only as long as they are.
  std::string_view Tag;
  bool Empty = false;
  std::string ValueType;
  std::string Value;  // office:value
  bool Formula = false;
  bool HasStringValue = false;
  std::vector<CellSegment> Segments;  // the paragraphs' text
  // From the start of the first paragraph to the end of the last, as offsets in the cell's bytes;
  // they mean something only when HasParagraph is set.
  std::size_t ParagraphsBegin = 0, ParagraphsEnd = 0;
  bool HasParagraph = false;
};

// Turns the cell's paragraphs into segments whose offsets count from the start of bytes, as
// ApplyCellText needs them. Text outside a paragraph is skipped.
Cell ReadCell(std::string_view bytes, const Names& names) {
  Cell cell;
  XmlStream xml(bytes);
  xml.TrustContent();  // the bytes are a cell the part's stream has checked
  XmlToken token;
  xml.Next(token);
  cell.Tag = token.Raw;
  cell.Empty = token.Kind == XmlKind::EmptyTag;
  cell.ValueType = AttributeText(cell.Tag, names.Office + "value-type");
  cell.Value = AttributeText(cell.Tag, names.Office + "value");
  XmlAttribute attribute;
  cell.Formula = FindAttribute(cell.Tag, names.Table + "formula", attribute);
  cell.HasStringValue = FindAttribute(cell.Tag, names.Office + "string-value", attribute);
  if (cell.Empty) return cell;
  bool inParagraph = false;
  // The editable segment that text is being added to, or null. It points into cell.Segments, which
  // may move when it grows, so each push_back is followed by a new value for it.
  CellSegment* open = nullptr;
  const auto fixed = [&](std::string text) {
    cell.Segments.push_back({.Editable = false, .Text = std::move(text)});
    open = nullptr;
  };
  while (xml.Next(token)) {
    const bool paragraph = IsTag(token) && Is(token.Name, names.Text, "p");
    // The cell itself is at depth 1 and its own paragraphs open at depth 2. A paragraph opened
    // inside a child of the cell, such as a note, is at depth 3 and is no part of the value.
    if (paragraph && xml.Depth() <= 2 && !inParagraph) {
      // The line break keeps the last digits of one paragraph from running into the first digits
      // of the next.
      if (cell.HasParagraph) fixed("\n");
      if (!cell.HasParagraph) cell.ParagraphsBegin = static_cast<std::size_t>(token.Begin);
      cell.HasParagraph = true;
      cell.ParagraphsEnd = static_cast<std::size_t>(token.End);
      inParagraph = token.Kind == XmlKind::StartTag;
      open = nullptr;
      continue;
    }
    if (!inParagraph) continue;
    // Depth is back to the cell's own level, so this end tag closes the paragraph and not a span
    // within it.
    if (token.Kind == XmlKind::EndTag && xml.Depth() == 1) {
      inParagraph = false;
      cell.ParagraphsEnd = static_cast<std::size_t>(token.End);
      open = nullptr;
      continue;
    }
    if (token.Kind == XmlKind::Text || token.Kind == XmlKind::CData) {
      if (!open) {
        cell.Segments.push_back({.Editable = true,
                                 .Begin = static_cast<std::size_t>(token.Begin),
                                 .End = static_cast<std::size_t>(token.End),
                                 .Text = {}});
        open = &cell.Segments.back();
      }
      // Text and CDATA that follow each other directly share one segment, so an edit replaces them
      // together, CDATA markers included.
      open->End = static_cast<std::size_t>(token.End);
      if (token.Kind == XmlKind::CData) {
        // Drops the 9 bytes of "<![CDATA[" and the 3 of "]]>"; what lies between is literal and
        // must not be decoded.
        open->Text.append(token.Raw.substr(9, token.Raw.size() - 12));
      } else {
        AppendDecoded(token.Raw, open->Text);
      }
      continue;
    }
    // Any other token ends the segment, so that an edit cannot overwrite markup. A number with a
    // span starting in its middle therefore lies in two segments.
    open = nullptr;
    if (token.Kind != XmlKind::EmptyTag && token.Kind != XmlKind::StartTag) continue;
    if (Is(token.Name, names.Text, "s")) {
      // The element without a count stands for one blank; a count of 3 gives three.
      fixed(std::string(Repeated(token.Raw, names.Text + "c") % 10000, ' '));
    } else if (Is(token.Name, names.Text, "tab")) {
      fixed("\t");
    } else if (Is(token.Name, names.Text, "line-break")) {
      fixed("\n");
    }
  }
  return cell;
}

// A repeated cell is split into runs only over this many columns.
constexpr std::uint64_t kMaxSplitColumns = 1 << 14;

// What the header pass learns about one sheet. Run adds the Plan before the later passes, which
// use it to pick the cells to read.
struct TableInfo {
  std::string Name;
  std::optional<std::uint64_t> HeaderRow;
  std::vector<HeaderCell> Header;
  SheetRows Sample;  // the rows after the header, where columns are to be found
  SheetPlan Plan;
};

// Run calls ContentPass once for each Pass, in the order of the enum. The header pass fills names_
// and tables_, the report pass sets changes_ and the counts, and the write pass works out the same
// edits again instead of keeping them in memory. The archive, options, compression and reporter
// are held by reference and must outlive the object.
class OdsRewriter {
 public:
  OdsRewriter(const ZipArchive& archive, const WorkbookOptions& options, Compression& compression,
              CellReporter& reporter)
      : archive_(archive), options_(options), compression_(compression), reporter_(reporter) {}
  WorkbookResult Run(Sink& sink);

 private:
  enum class Pass { Header, Report, Write };
  // Whether the header pass still gathers rows to find the columns in.
  bool Sampling(const TableInfo& table) const {
    // Columns named in the options need no sample; otherwise rows are gathered until there are
    // kColumnSampleRecords of them.
    return options_.Columns.empty() && table.Sample.size() < kColumnSampleRecords;
  }
  void ContentPass(Pass pass, Sink* out);
  // A cell's bytes with its columns repeated times.
  std::string WithRepeat(std::string_view cell, std::uint64_t times) const;
  // A number cell's answer, and its bytes where they change.
  CellAnswer NumberCell(std::string_view bytes, const Cell& cell, std::string& edited) const;

  const ZipArchive& archive_;
  const WorkbookOptions& options_;
  Compression& compression_;
  CellReporter& reporter_;
  const ZipEntry* content_ = nullptr;
  Names names_;
  std::vector<TableInfo> tables_;
  bool changes_ = false;
  WorkbookResult result_;
};

// An empty edited tells the caller that the cell's bytes stay; it is cleared first because the
// caller uses one string for cell after cell.
CellAnswer OdsRewriter::NumberCell(std::string_view bytes, const Cell& cell,
                                   std::string& edited) const {
  edited.clear();
  const bool number =
      cell.ValueType == "float" || cell.ValueType == "percentage" || cell.ValueType == "currency";
  // A cell that states no type is read as text.
  const bool text = cell.ValueType.empty() || cell.ValueType == "string";
  if (!number && !text) return {};  // dates, times, booleans
  if (cell.Formula) {
    CellAnswer answer = RewriteCellText(cell.Segments, options_.Values);
    // The text shown is only the formula's result, so editing it would not change what the formula
    // yields. Converted numbers become failures with the full text; other outcomes are still
    // counted as they are.
    for (CellFinding& finding : answer.Findings) {
      if (finding.Outcome == Outcome::Converted) {
        finding = {Outcome::Unreadable, kFormulaReason, JoinedText(cell.Segments)};
      }
    }
    answer.Changed = false;
    return answer;
  }
  if (text) {
    CellAnswer answer = RewriteCellText(cell.Segments, options_.Values);
    if (!answer.Changed) return answer;
    edited = ApplyCellText(bytes, cell.Segments, answer);
    XmlAttribute stringValue;
    // The attribute holds the cell's text a second time, so it is rewritten as well; otherwise the
    // two would disagree.
    if (cell.HasStringValue && FindAttribute(edited, names_.Office + "string-value", stringValue)) {
      std::string value;
      renumbering::RewriteValueNumbers(Decoded(stringValue.RawValue), options_.Values, value,
                                       [](const renumbering::FoundNumber&, std::string_view) {});
      std::string raw;
      AppendEscaped(value, raw, true);
      edited = WithAttribute(edited, stringValue, raw);
    }
    return answer;
  }
  // The number comes from the attribute and not from the displayed paragraph, which may be
  // formatted. This segment has no byte range, so the new text is taken from Texts and not put in
  // by ApplyCellText.
  const std::vector<CellSegment> value{{.Editable = true, .Text = cell.Value}};
  CellAnswer answer = RewriteCellText(value, options_.Values);
  const bool converted =
      std::any_of(answer.Findings.begin(), answer.Findings.end(),
                  [](const CellFinding& f) { return f.Outcome == Outcome::Converted; });
  // With E164 set, Changed may be true for a number that is already new or mobile. Such a cell
  // stays numeric; only a converted number is worth turning it into text.
  if (!answer.Changed || !converted) {
    answer.Changed = false;
    return answer;
  }
  // A number that lost its leading 0, read with it: a text cell of the new
  // number, its style kept.
  std::string tag(cell.Tag);
  XmlAttribute attribute;
  // Each attribute is looked up again in the current tag, because the edit before it may have
  // moved the offsets.
  if (FindAttribute(tag, names_.Office + "value-type", attribute)) {
    tag = WithAttribute(tag, attribute, "string");
  }
  if (FindAttribute(tag, names_.Calcext + "value-type", attribute)) {
    tag = WithAttribute(tag, attribute, "string");
  }
  if (FindAttribute(tag, names_.Office + "value", attribute)) {
    // Erases from the name to the closing quote. For office:value="421" at offset 10 the value
    // begins at 24, so 24 + 3 + 1 - 10 = 18 bytes go.
    tag.erase(attribute.Begin,
              attribute.ValueBegin + attribute.RawValue.size() + 1 - attribute.Begin);
  }
  std::string paragraph = "<" + names_.Text + "p>";
  AppendEscaped(answer.Texts.front(), paragraph);
  paragraph += "</" + names_.Text + "p>";
  if (cell.Empty) {
    // The tag ends in "/>"; those two bytes go, since the cell now needs content and an end tag.
    // The loop finds the end of the element's name, prefix included, to build that end tag.
    tag.erase(tag.size() - 2);
    std::size_t at = 1;
    while (at < cell.Tag.size() && cell.Tag[at] != ' ' && cell.Tag[at] != '/' &&
           cell.Tag[at] != '\t' && cell.Tag[at] != '\n' && cell.Tag[at] != '\r') {
      ++at;
    }
    edited = tag + ">" + paragraph + "</" + std::string(cell.Tag.substr(1, at - 1)) + ">";
  } else if (!cell.HasParagraph) {
    // The cell has content but no paragraph, so the new one goes directly after the start tag and
    // the rest follows.
    edited = tag + paragraph + std::string(bytes.substr(cell.Tag.size()));
  } else {
    // One new paragraph takes the place of everything from the first paragraph to the last; what
    // stands before and after them is kept.
    edited = tag +
             std::string(bytes.substr(cell.Tag.size(), cell.ParagraphsBegin - cell.Tag.size())) +
             paragraph + std::string(bytes.substr(cell.ParagraphsEnd));
  }
  return answer;
}

// The cell must carry the repeat attribute, as the lookup is not checked. The caller splits only
// cells with times above 1, and such a count can come only from that attribute.
std::string OdsRewriter::WithRepeat(std::string_view cell, std::uint64_t times) const {
  XmlStream xml(cell);
  XmlToken token;
  xml.Next(token);
  const std::string tag(token.Raw);
  XmlAttribute attribute;
  FindAttribute(tag, names_.Table + "number-columns-repeated", attribute);
  return WithAttribute(tag, attribute, std::to_string(times)) +
         std::string(cell.substr(tag.size()));
}

// One walk over content.xml, with out null in the passes that only read. It tracks the table, row
// and column it is in, picks the cells the pass wants and hands each to ReadCell. An XmlError
// leaves as a WorkbookError naming the part.
void OdsRewriter::ContentPass(Pass pass, Sink* out) {
  try {
    PartStream part(archive_, *content_, compression_, out);
    XmlStream& xml = part.Xml();
    // The header pass has read the part whole.
    if (pass != Pass::Header) xml.TrustContent();
    XmlToken token;
    bool rootRead = false;
    std::size_t tableDepth = 0;  // 0: outside a table
    TableInfo* table = nullptr;
    std::size_t tableIndex = 0;
    std::size_t rowDepth = 0;
    std::uint64_t row = 0, rowFirst = 0, rowTimes = 1;
    std::uint64_t column = 0;
    bool rowHasContent = false;
    std::vector<HeaderCell> rowCells;
    std::string edited;
    while (xml.Next(token)) {
      if (!rootRead) {
        if (!IsTag(token)) continue;
        if (pass == Pass::Header) names_ = NamesOfRoot(token.Raw);
        rootRead = true;
        continue;
      }
      if (tableDepth == 0) {
        if (token.Kind == XmlKind::StartTag && Is(token.Name, names_.Table, "table")) {
          // While this is not 0, another table tag nested in the sheet is not taken for a new
          // sheet.
          tableDepth = xml.Depth();
          if (pass == Pass::Header) {
            TableInfo info;
            info.Name = AttributeText(token.Raw, names_.Table + "name");
            tables_.push_back(std::move(info));
          }
          // Sheets are matched by their order in the part, so each pass must meet the same ones.
          // The pointer is taken after push_back, which may move the vector's elements.
          table = &tables_.at(tableIndex++);
          row = 0;
        }
        continue;
      }
      if (token.Kind == XmlKind::EndTag && xml.Depth() < tableDepth) {
        tableDepth = 0;
        continue;
      }
      if (IsTag(token) && Is(token.Name, names_.Table, "table-row") && rowDepth == 0) {
        // Rows count from 1. With row at 4 and a repeat of 3, rowFirst is 5 and row becomes 7.
        rowTimes = Repeated(token.Raw, names_.Table + "number-rows-repeated");
        rowFirst = row + 1;
        row += rowTimes;
        column = 0;
        rowHasContent = false;
        rowCells.clear();
        // An empty row tag has no cells and no end tag; setting rowDepth for it would swallow the
        // rows that follow.
        if (token.Kind == XmlKind::StartTag) rowDepth = xml.Depth();
        continue;
      }
      if (rowDepth == 0) continue;
      if (token.Kind == XmlKind::EndTag && xml.Depth() < rowDepth) {
        rowDepth = 0;
        if (pass == Pass::Header && rowHasContent) {
          // The first row with any content is the header, later ones are samples. A repeated row
          // is taken once.
          if (!table->HeaderRow) {
            table->HeaderRow = rowFirst;
            table->Header = std::move(rowCells);
          } else if (Sampling(*table)) {
            table->Sample.push_back(std::move(rowCells));
          }
        }
        continue;
      }
      // A cell hidden under a merged one is never read, but it must still move column on, or the
      // cells after it would land in the wrong columns.
      const bool covered = Is(token.Name, names_.Table, "covered-table-cell");
      if (!IsTag(token) || xml.Depth() > rowDepth + 1 ||
          !(covered || Is(token.Name, names_.Table, "table-cell"))) {
        continue;
      }
      const std::uint64_t times = Repeated(token.Raw, names_.Table + "number-columns-repeated");
      // Columns count from 0. With column at 2 and a repeat of 3, the cell covers 2, 3 and 4, and
      // the next one starts at 5.
      const std::uint64_t first = column;
      column += times;
      std::uint64_t inColumns = 0;
      std::optional<std::size_t> firstNumberColumn;
      // Rows up to the header are left alone; a repeated header row is left alone with all its
      // repeats, as only rowFirst is compared.
      if (table->Plan.Read && rowFirst > table->Plan.HeaderRow) {
        for (const std::size_t c : table->Plan.Columns) {
          if (c >= first && c < first + times) {
            ++inColumns;
            if (!firstNumberColumn) firstNumberColumn = c;
          }
        }
      }
      const bool wanted =
          !covered && (pass == Pass::Header ? !table->HeaderRow.has_value() || Sampling(*table)
                                            : inColumns > 0);
      if (!wanted) {
        PassCell(xml, token);
        continue;
      }
      // The stream holds these bytes until Release or Replace, and cell.Tag points into them. Each
      // path below must end in one of the two, and only after the last use of bytes and cell.
      const std::string_view bytes = HoldCell(xml, token);
      const Cell cell = ReadCell(bytes, names_);
      if (pass == Pass::Header) {
        std::string text = JoinedText(cell.Segments);
        // A number cell may have no paragraph; its stored value then serves as the header or
        // sample text.
        if (renumbering::TrimBlanks(text).empty()) text = cell.Value;
        if (!renumbering::TrimBlanks(text).empty()) {
          rowHasContent = true;
          // Limits how many entries one repeated cell can add to the row: none from column 16384
          // on, and at most 16384 copies.
          if (first < 1 << 14) {
            for (std::uint64_t c = first; c < first + std::min<std::uint64_t>(times, 1 << 14);
                 ++c) {
              rowCells.push_back({static_cast<std::size_t>(c), text});
            }
          }
        }
        xml.Release();
        continue;
      }
      CellAnswer answer = NumberCell(bytes, cell, edited);
      if (!edited.empty() && inColumns < times) {
        // One cell repeated over number columns and others: split into runs,
        // the number columns' edited, the others' as they were.
        if (times > kMaxSplitColumns) {
          // Splitting is refused for so wide a repeat: converted numbers are reported as left, and
          // clearing edited keeps the bytes.
          for (CellFinding& finding : answer.Findings) {
            if (finding.Outcome == Outcome::Converted) {
              finding = {Outcome::Unreadable, kRepeatedReason, JoinedText(cell.Segments)};
            }
          }
          edited.clear();
        } else {
          // A cell over columns 2 to 5, with 3 and 4 as number columns, becomes three: the old one
          // once, the edited one with a repeat of 2, the old one once. The binary searches need
          // Plan.Columns in ascending order.
          std::string split;
          std::uint64_t at = first;
          while (at < first + times) {
            const bool inRun =
                std::binary_search(table->Plan.Columns.begin(), table->Plan.Columns.end(), at);
            std::uint64_t end = at + 1;
            while (end < first + times &&
                   std::binary_search(table->Plan.Columns.begin(), table->Plan.Columns.end(),
                                      end) == inRun) {
              ++end;
            }
            split += WithRepeat(inRun ? std::string_view(edited) : bytes, end - at);
            at = end;
          }
          edited = std::move(split);
        }
      }
      // Each repeat counts: two number columns in a row repeated 3 times make 6 values.
      const std::uint64_t count = inColumns * rowTimes;
      if (pass == Pass::Report) {
        // A blank cell is counted only when it stands for a single value; long repeated runs of
        // blanks would swamp the count. The column is set here, as only cells with inColumns above
        // 0 get this far.
        if (!answer.Blank || count == 1) {
          Tally(answer, table->Name, *firstNumberColumn, rowFirst, count, result_.Counts,
                reporter_);
        }
        changes_ = changes_ || !edited.empty();
      }
      if (pass == Pass::Write && !edited.empty()) {
        // Replace needs the cell's end offset in the part and puts edited in place of the held
        // bytes.
        xml.Replace(token.End, edited);
      } else {
        xml.Release();
      }
    }
  } catch (const XmlError& error) {
    throw WorkbookError(About(kContent, error.Message()));
  }
}

WorkbookResult OdsRewriter::Run(Sink& sink) {
  const ZipEntry* mimetype = archive_.Find("mimetype");
  // Only the start of the type is compared, so longer types that begin the same way, such as the
  // template's, are accepted too.
  if (!mimetype || ReadPart(archive_, *mimetype, compression_)
                           .rfind("application/vnd.oasis.opendocument.spreadsheet", 0) != 0) {
    throw WorkbookError(MessageForm{N_("not an OpenDocument spreadsheet (.ods)")});
  }
  if (const ZipEntry* manifest = archive_.Find("META-INF/manifest.xml")) {
    if (ReadPart(archive_, *manifest, compression_).find("encryption-data") != std::string::npos) {
      throw WorkbookError(MessageForm{
          N_("a workbook saved with a password: open it and save it again without one")});
    }
  }
  content_ = archive_.Find(kContent);
  if (!content_) {
    throw WorkbookError(MessageForm{N_("no content.xml: not an OpenDocument spreadsheet")});
  }
  ContentPass(Pass::Header, nullptr);
  // These lists run parallel to tables_, and so do the plans that come back. The samples are moved
  // because nothing reads them afterwards.
  std::vector<std::string> names;
  std::vector<std::optional<std::uint64_t>> headerRows;
  std::vector<std::vector<HeaderCell>> headers;
  std::vector<SheetRows> samples;
  for (TableInfo& table : tables_) {
    names.push_back(table.Name);
    headerRows.push_back(table.HeaderRow);
    headers.push_back(table.Header);
    samples.push_back(std::move(table.Sample));
  }
  const std::vector<SheetPlan> plans = PlanSheets(options_, names, headerRows, headers, samples);
  for (std::size_t i = 0; i < tables_.size(); ++i) {
    tables_[i].Plan = plans[i];
    if (plans[i].Read) result_.Sheets.push_back(tables_[i].Name);
  }
  // Must finish before any output: it decides between handing the archive's bytes on unchanged and
  // writing a new package.
  ContentPass(Pass::Report, nullptr);
  result_.Changed = changes_;
  if (!changes_) {
    sink.Write(archive_.Bytes());
    return result_;
  }
  ZipWriter writer(archive_, sink, compression_);
  for (const std::size_t index : archive_.FileOrder()) {
    const ZipEntry& entry = archive_.Entries()[index];
    // Compared by address, so content_ must point into the archive's own list of entries.
    if (&entry == content_) {
      ContentPass(Pass::Write, &writer.BeginReplace(entry));
      writer.EndReplace();
    } else {
      writer.Copy(entry);
    }
  }
  writer.Finish();
  return result_;
}

}  // namespace

WorkbookResult RewriteOds(const ZipArchive& archive, const WorkbookOptions& options,
                          Compression& compression, Sink& sink, CellReporter& reporter) {
  return OdsRewriter(archive, options, compression, reporter).Run(sink);
}

}  // namespace batch::workbook
