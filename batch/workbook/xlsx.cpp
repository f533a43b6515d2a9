// .xlsx (Office Open XML, transitional): the worksheets and
// xl/sharedStrings.xml. Passes, each streaming its part: the sheets' header
// rows; the shared strings those need; every sheet once for which shared
// strings number cells use and which sheets change; the shared strings used
// by number cells, converted; then the package written, entry by entry.
#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <map>
#include <thread>

#include "batch/number_columns.h"
#include "batch/workbook/workbook_parts.h"

namespace batch::workbook {

namespace {

using renumbering::Outcome;

// A part is known by the namespace its root declares, whatever prefix it uses; NamesOfRoot refuses
// the strict one.
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
// Compared with the start of a relationship's type, so a strict workbook is refused from
// _rels/.rels, before its workbook part is opened.
constexpr std::string_view kStrictRelationships = "http://purl.oclc.org/ooxml/officeDocument";
constexpr const char* kStrictMessage =
    N_("a strict Open XML workbook, which is not read: save it as an Excel Workbook (.xlsx)");

// Puts the part's name to an XML error and throws it on as WorkbookError; it does not return, so a
// catch block can end with it.
[[noreturn]] void InPart(const std::string& part, const XmlError& error) {
  throw WorkbookError(About(part, error.Message()));
}

// The element names of the main namespace, with the prefix its root gives it.
struct Names {
  // Empty, or ending in a colon. With "x:", Is("x:row", "row") compares the lengths 5 and 2 + 3,
  // then both pieces, and builds no string.
  std::string Prefix;
  bool Is(std::string_view name, std::string_view local) const {
    return name.size() == Prefix.size() + local.size() && name.substr(0, Prefix.size()) == Prefix &&
           name.substr(Prefix.size()) == local;
  }
};

// Looks through the namespace declarations of the root tag alone: xmlns gives an empty prefix,
// xmlns:x gives "x:" (the 6 below is the length of "xmlns:"). A root that does not declare the
// main namespace is refused.
Names NamesOfRoot(std::string_view rootTag) {
  std::size_t at = 0;
  XmlAttribute attribute;
  std::optional<Names> names;
  while (NextAttribute(rootTag, at, attribute)) {
    const std::string value = Decoded(attribute.RawValue);
    const bool declaration = attribute.Name == "xmlns" || attribute.Name.substr(0, 6) == "xmlns:";
    if (!declaration) continue;
    if (value == kStrictNamespace) throw WorkbookError(MessageForm{kStrictMessage});
    if (value == kMainNamespace) {
      names = Names{attribute.Name == "xmlns" ? std::string()
                                              : std::string(attribute.Name.substr(6)) + ":"};
    }
  }
  if (!names) throw WorkbookError(MessageForm{N_("not a SpreadsheetML part")});
  return *names;
}

struct Relationship {
  std::string Id, Type, Target;
};

std::string Folder(const std::string& part) {
  // The slash is kept, so a target can be put straight after it: "xl/workbook.xml" gives "xl/",
  // and a part at the root gives an empty string.
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as an entry name: relative to folder, "/" the root.
std::string Resolve(const std::string& folder, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The end of the path acts as a last slash. "xl/" with "../media/a" gives xl, then ".." takes it
  // away, leaving "media/a"; a ".." at the root has no effect.
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

std::vector<Relationship> ReadRelationships(const ZipArchive& archive, const std::string& part,
                                            Compression& compression) {
  std::vector<Relationship> relationships;
  const ZipEntry* entry = archive.Find(part);
  // A missing relationships part is no error here: FindParts finds no workbook in the empty list
  // and says so itself.
  if (!entry) return relationships;
  const std::string bytes = ReadPart(archive, *entry, compression);
  try {
    XmlStream xml(bytes, false);
    XmlToken token;
    while (xml.Next(token)) {
      if ((token.Kind == XmlKind::StartTag || token.Kind == XmlKind::EmptyTag) &&
          LocalName(token.Name) == "Relationship") {
        relationships.push_back({AttributeText(token.Raw, "Id"), AttributeText(token.Raw, "Type"),
                                 AttributeText(token.Raw, "Target")});
      }
    }
  } catch (const XmlError& error) {
    InPart(part, error);
  }
  return relationships;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool IsTag(const XmlToken& token) {
  return token.Kind == XmlKind::StartTag || token.Kind == XmlKind::EmptyTag;
}

void AppendCharacterData(const XmlToken& token, std::string& out) {
  if (token.Kind == XmlKind::CData) {
    // The opening mark of a CDATA section has 9 characters and the closing one 3, hence 9 and 12.
    // Its content is literal; only plain text has entities to decode.
    out.append(token.Raw.substr(9, token.Raw.size() - 12));
  } else {
    AppendDecoded(token.Raw, out);
  }
}

// The runs of text of a string item (<si>) or an inline string (<is>): each
// <t>'s content a segment; phonetic runs (<rPh>) are not part of the value.
// Reads tokens until the element open at depth closes.
void ReadRuns(XmlStream& xml, const Names& names, std::size_t depth,
              std::vector<CellSegment>& segments, std::uint64_t origin) {
  XmlToken token;
  int phonetic = 0;
  // Points into segments, which may move as it grows; this holds because every push_back below
  // sets the pointer anew.
  CellSegment* open = nullptr;
  while (xml.Depth() >= depth && xml.Next(token)) {
    if (token.Kind == XmlKind::StartTag && names.Is(token.Name, "rPh")) ++phonetic;
    if (token.Kind == XmlKind::EndTag && names.Is(token.Name, "rPh")) --phonetic;
    // The closing rPh tag brings the count back to 0 and goes on, but it matches none of the tests
    // below.
    if (phonetic > 0) continue;
    if (token.Kind == XmlKind::StartTag && names.Is(token.Name, "t")) {
      // Begin and End bound the raw content between the tags, counted from origin, while Text
      // holds it decoded. End is set properly when the closing tag comes. An empty t tag gives no
      // segment.
      segments.push_back({.Editable = true,
                          .Begin = static_cast<std::size_t>(token.End - origin),
                          .End = static_cast<std::size_t>(token.End - origin),
                          .Text = {}});
      open = &segments.back();
    } else if (token.Kind == XmlKind::EndTag && names.Is(token.Name, "t")) {
      if (open) open->End = static_cast<std::size_t>(token.Begin - origin);
      open = nullptr;
    } else if (open && (token.Kind == XmlKind::Text || token.Kind == XmlKind::CData)) {
      AppendCharacterData(token, open->Text);
    }
  }
}

// One <c> element, read from its bytes.
struct Cell {
  // A view of the cell's bytes, so a Cell is good only while they are held.
  std::string_view Tag;  // the start tag (or the empty one)
  std::string Type;      // t
  bool Formula = false;
  bool HasValue = false;
  std::size_t ValueBegin = 0, ValueEnd = 0;  // <v>'s content
  // The whole <v> element with its tags, for when it is replaced by another element rather than
  // given a new content.
  std::size_t ValueElementBegin = 0, ValueElementEnd = 0;
  std::string Value;
  bool Inline = false;
  std::vector<CellSegment> Runs;
};

Cell ReadCell(std::string_view bytes, const Names& names) {
  Cell cell;
  XmlStream xml(bytes);
  xml.TrustContent();  // the bytes are a cell the sheet's stream has checked
  XmlToken token;
  xml.Next(token);
  cell.Tag = token.Raw;
  cell.Type = AttributeText(token.Raw, "t");
  if (token.Kind == XmlKind::EmptyTag) return cell;
  bool inValue = false;
  // Depth counts the open elements: the cell is 1, a child's start tag makes it 2, an empty child
  // tag leaves it at 1. The tests on depth keep to the cell's direct children.
  while (xml.Next(token)) {
    if (xml.Depth() == 2 && token.Kind == XmlKind::StartTag && names.Is(token.Name, "is")) {
      cell.Inline = true;
      ReadRuns(xml, names, 2, cell.Runs, 0);
    } else if (IsTag(token) && xml.Depth() <= 2 && names.Is(token.Name, "f")) {
      cell.Formula = true;
    } else if (token.Kind == XmlKind::StartTag && xml.Depth() == 2 && names.Is(token.Name, "v")) {
      cell.HasValue = inValue = true;
      // In <c r="B7"><v>12</v></c> the cell's tag takes 10 bytes, so the element begins at 10, its
      // content runs from 13 to 15, and the element ends at 19.
      cell.ValueElementBegin = static_cast<std::size_t>(token.Begin);
      cell.ValueBegin = cell.ValueEnd = static_cast<std::size_t>(token.End);
    } else if (token.Kind == XmlKind::EmptyTag && xml.Depth() == 1 && names.Is(token.Name, "v")) {
      cell.HasValue = true;
      cell.ValueElementBegin = static_cast<std::size_t>(token.Begin);
      cell.ValueElementEnd = static_cast<std::size_t>(token.End);
      cell.ValueBegin = cell.ValueEnd = static_cast<std::size_t>(token.End);
    } else if (token.Kind == XmlKind::EndTag && inValue) {
      inValue = false;
      cell.ValueEnd = static_cast<std::size_t>(token.Begin);
      cell.ValueElementEnd = static_cast<std::size_t>(token.End);
    } else if (inValue && (token.Kind == XmlKind::Text || token.Kind == XmlKind::CData)) {
      AppendCharacterData(token, cell.Value);
    }
  }
  return cell;
}

std::optional<std::uint32_t> StringIndex(std::string_view text) {
  text = renumbering::TrimBlanks(text);
  std::uint32_t index = 0;
  // The number must use up the whole text: "12a", "-1", an empty text and a value too large for 32
  // bits all give nullopt.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return index;
}

// A cell's column (from 0) from its r attribute ("B7"; none: nullptr), or
// the one after the previous cell.
std::size_t ColumnOf(const XmlAttribute* r, std::size_t next) {
  if (!r) return next;
  const std::string_view reference = r->RawValue;
  std::size_t letters = 0;
  while (letters < reference.size() && reference[letters] >= 'A' && reference[letters] <= 'Z') {
    ++letters;
  }
  // "B7" has one letter and gives 1. No letters, or more than three, fall back on next, so every
  // cell gets some column.
  return ColumnOfLetters(reference.substr(0, letters)).value_or(next);
}

struct SheetInfo {
  std::string Name;
  std::string Part;
  // Points into the archive's entries; Run finds a sheet's entry again by this address.
  const ZipEntry* Entry = nullptr;
  // Set by the header pass and relied on by all later ones.
  Names Ns;
  std::optional<std::uint64_t> HeaderRow;
  std::vector<HeaderCell> Header;
  // Unset where the header's text stood in the cell itself; Run fills in the others from the
  // shared strings.
  std::vector<std::optional<std::uint32_t>> HeaderStrings;  // by Header's cells
  SheetRows Sample;  // the rows after the header, where columns are to be found
  std::vector<std::vector<std::optional<std::uint32_t>>> SampleStrings;
  SheetPlan Plan;
  bool Changes = false;
  std::vector<bool> NumberStrings;  // the shared strings its number cells use
};

// Shared strings past this index are taken as missing.
constexpr std::uint32_t kMaxStrings = std::uint32_t{1} << 26;

// What became of each shared string, a few bytes each.
enum StringFlag : std::uint8_t {
  // Set in the usage pass, as is the next one; a string can have both.
  kUsedByNumber = 1,
  // Used by a cell that is no number cell: a header, another column, or a sheet that is not read.
  kUsedElsewhere = 2,
  // Conversion alters the text. Set only for strings that number cells use.
  kChanges = 4,
  // Changes, but is used elsewhere too: the original stays and a changed copy is appended for the
  // number cells.
  kSplit = 8,
};

// One object serves one Run, because the passes hand their results on in members: the header
// passes fill sheets_ and headerTexts_, the usage pass flags_, and the strings' report pass
// stringCount_, answers_ and split_. Number cells with shared strings can be answered only after
// that.
class XlsxRewriter {
 public:
  XlsxRewriter(const ZipArchive& archive, const WorkbookOptions& options, Compression& compression,
               CellReporter& reporter)
      : archive_(archive), options_(options), compression_(compression), reporter_(reporter) {}

  WorkbookResult Run(Sink& sink);

 private:
  // Report means two things: for the shared strings, convert and remember the answers; for a
  // sheet, count and report its number cells without writing.
  enum class Pass { Header, Usage, Report, Write };
  void FindParts();
  void SheetPass(SheetInfo& sheet, Pass pass, Sink* out);
  void StringsPass(Pass pass, Sink* out);
  // The changed shared strings written, and report run beside it where it
  // reports (reports: it has sheets to read).
  void WriteStringsBeside(ZipWriter& writer, const ZipEntry& entry,
                          const std::function<void()>& report, bool reports);
  // The answer for a number cell, and the cell's bytes where it changes.
  CellAnswer NumberCell(const SheetInfo& sheet, std::string_view bytes, const Cell& cell,
                        std::string& edited);
  void Encode(std::uint32_t index, const CellAnswer& answer);
  CellAnswer Decode(std::uint32_t index) const;

  const ZipArchive& archive_;
  const WorkbookOptions& options_;
  Compression& compression_;
  CellReporter& reporter_;
  std::vector<SheetInfo> sheets_;
  const ZipEntry* strings_ = nullptr;
  std::string stringsPart_;
  // Known after the strings' report pass. It stays 0 without a strings part, so that every index
  // is then missing.
  std::uint32_t stringCount_ = 0;
  std::vector<std::uint8_t> flags_;
  // Ordered by index, so that the header pass over the strings can stop after the greatest one.
  std::map<std::uint32_t, std::string> headerTexts_;
  // Each number cell's string's answer: its findings, packed.
  std::vector<std::uint32_t> answerAt_;
  std::string answers_;
  // Views, not copies: the reason texts must outlive the passes. Encoded answers name them by
  // position, so entries are never removed or reordered.
  std::vector<std::string_view> reasons_;
  std::vector<std::uint32_t> split_;  // sorted
  WorkbookResult result_;
};

void XlsxRewriter::FindParts() {
  // Goes from the package's relationships to the workbook part, from that part's own relationships
  // to the shared strings and worksheets, and last through the workbook's sheet elements, whose
  // order becomes that of sheets_.
  std::string workbook;
  for (const Relationship& relationship :
       ReadRelationships(archive_, "_rels/.rels", compression_)) {
    if (relationship.Type.rfind(kStrictRelationships, 0) == 0) {
      throw WorkbookError(MessageForm{kStrictMessage});
    }
    if (EndsWith(relationship.Type, "/officeDocument")) workbook = Resolve("", relationship.Target);
  }
  const ZipEntry* workbookEntry = archive_.Find(workbook);
  if (workbook.empty() || !workbookEntry) {
    throw WorkbookError(MessageForm{N_("no workbook part: not an Excel workbook (.xlsx)")});
  }
  const std::string folder = Folder(workbook);
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
  const std::vector<Relationship> relationships = ReadRelationships(
      archive_, folder + "_rels/" + workbook.substr(folder.size()) + ".rels", compression_);
  for (const Relationship& relationship : relationships) {
    if (EndsWith(relationship.Type, "/sharedStrings")) {
      stringsPart_ = Resolve(folder, relationship.Target);
      // Stays null where there is no such part, and the passes over the strings are then left out.
      strings_ = archive_.Find(stringsPart_);
    }
  }
  const std::string bytes = ReadPart(archive_, *workbookEntry, compression_);
  try {
    XmlStream xml(bytes, false);
    XmlToken token;
    std::optional<Names> names;
    while (xml.Next(token)) {
      if (!IsTag(token)) continue;
      if (!names) names = NamesOfRoot(token.Raw);
      if (!names->Is(token.Name, "sheet")) continue;
      SheetInfo sheet;
      sheet.Name = AttributeText(token.Raw, "name");
      std::size_t at = 0;
      XmlAttribute attribute;
      std::string id;
      while (NextAttribute(token.Raw, at, attribute)) {
        // The relationship's id is the attribute with a prefix, commonly r:id. The prefix may be
        // any; a plain id is passed over, and sheetId has another local name.
        if (LocalName(attribute.Name) == "id" && attribute.Name != "id") {
          id = Decoded(attribute.RawValue);
        }
      }
      for (const Relationship& relationship : relationships) {
        if (relationship.Id == id && EndsWith(relationship.Type, "/worksheet")) {
          sheet.Part = Resolve(folder, relationship.Target);
        }
      }
      if (sheet.Part.empty()) continue;  // a chart sheet, or a macro sheet
      sheet.Entry = archive_.Find(sheet.Part);
      if (!sheet.Entry) {
        throw WorkbookError(MessageForm{N_("the sheet \"{}\" has no part"), {sheet.Name}});
      }
      sheets_.push_back(std::move(sheet));
    }
  } catch (const XmlError& error) {
    InPart(workbook, error);
  }
}

CellAnswer XlsxRewriter::NumberCell(const SheetInfo& sheet, std::string_view bytes,
                                    const Cell& cell, std::string& edited) {
  // The usage pass calls this only to see whether edited gets filled; the report and write passes
  // need the answer. An empty edited means that the cell's bytes stay. The branch for shared
  // strings reads stringCount_, answers_ and split_, so the strings' report pass must have run.
  CellAnswer answer;
  edited.clear();
  if (cell.Type == "s") {
    if (!cell.HasValue) {
      answer.Blank = true;
      return answer;
    }
    const std::optional<std::uint32_t> index = StringIndex(cell.Value);
    // An index that is malformed or past the last string is reported with the index itself as its
    // text.
    if (!index || *index >= stringCount_) {
      answer.Findings.push_back({Outcome::Unreadable, kMissingString, cell.Value});
      return answer;
    }
    answer = Decode(*index);
    if (flags_[*index] & kSplit) {
      // Copies are appended in the order of split_, so the rank gives the new index. With 100
      // strings and split_ holding 4 and 9, a cell pointing to 9 has rank 1 and now points to 101.
      const auto rank = std::lower_bound(split_.begin(), split_.end(), *index) - split_.begin();
      const std::string moved = std::to_string(stringCount_ + static_cast<std::uint32_t>(rank));
      edited = std::string(bytes.substr(0, cell.ValueBegin)) + moved +
               std::string(bytes.substr(cell.ValueEnd));
    }
    return answer;
  }
  if (cell.Inline) {
    // The runs' offsets were counted from the cell's first byte, so they fit bytes directly.
    answer = RewriteCellText(cell.Runs, options_.Values);
    if (answer.Changed) edited = ApplyCellText(bytes, cell.Runs, answer);
    return answer;
  }
  if (!cell.HasValue) {
    answer.Blank = !cell.Formula;  // a formula never computed has no text
    return answer;
  }
  // One segment without offsets: only its text counts, as the edit below replaces the whole
  // element.
  const std::vector<CellSegment> value{{.Editable = true, .Text = cell.Value}};
  answer = RewriteCellText(value, options_.Values);
  const bool number = cell.Type.empty() || cell.Type == "n";
  // A formula whose result is blank counts as nothing, not as an empty cell.
  if (cell.Formula && answer.Blank) return {};
  // A formula's result is not rewritten, so a number that would have converted is reported as
  // unreadable with the formula as the reason; findings with other outcomes stay as they are.
  if (cell.Formula || cell.Type == "str") {
    for (CellFinding& finding : answer.Findings) {
      if (finding.Outcome == Outcome::Converted) {
        finding = {Outcome::Unreadable, kFormulaReason, cell.Value};
      }
    }
    answer.Changed = false;
    return answer;
  }
  if (!number) return {};  // booleans, errors, dates: no number cells
  const bool converted =
      std::any_of(answer.Findings.begin(), answer.Findings.end(),
                  [](const CellFinding& f) { return f.Outcome == Outcome::Converted; });
  // Some number must have converted for the cell to become a string; any other change leaves it
  // numeric and edited empty.
  if (!answer.Changed || !converted) {
    answer.Changed = false;
    return answer;
  }
  // A number that lost its leading 0, read with it: the new number as an
  // inline string, the cell's style and other attributes kept.
  XmlAttribute type;
  std::string tag;
  if (FindAttribute(cell.Tag, "t", type)) {
    tag = WithAttribute(cell.Tag, type, "inlineStr");
  } else {
    // The attribute goes in just before the tag's closing bracket.
    const std::size_t close =
        cell.Tag.size() - (cell.Tag.substr(cell.Tag.size() - 2) == "/>" ? 2 : 1);
    tag = std::string(cell.Tag.substr(0, close)) + " t=\"inlineStr\"" +
          std::string(cell.Tag.substr(close));
  }
  // The new elements take the sheet's own prefix, or they would fall outside its namespace.
  std::string is = "<" + sheet.Ns.Prefix + "is><" + sheet.Ns.Prefix + "t>";
  AppendEscaped(answer.Texts.front(), is);
  is += "</" + sheet.Ns.Prefix + "t></" + sheet.Ns.Prefix + "is>";
  // Whatever stands between the cell's tag and its value, and after the value, is kept; the value
  // element alone gives way.
  edited = tag +
           std::string(bytes.substr(cell.Tag.size(), cell.ValueElementBegin - cell.Tag.size())) +
           is + std::string(bytes.substr(cell.ValueElementEnd));
  return answer;
}

void XlsxRewriter::Encode(std::uint32_t index, const CellAnswer& answer) {
  // One record for each string: a count, then for each finding a code byte and, if it is reported,
  // the reason's position, the text's length and the text. One reported finding with the text "12"
  // takes 1 + 3 + 2 = 6 bytes. Decode reads the same layout, so the two change together.
  answerAt_[index] = static_cast<std::uint32_t>(answers_.size());
  if (answer.Blank) {
    answers_ += '\xFF';
    return;
  }
  // 255 is the mark of a blank, so a count stops at 254.
  const std::size_t count = std::min<std::size_t>(answer.Findings.size(), 254);
  answers_ += static_cast<char>(count);
  for (std::size_t i = 0; i < count; ++i) {
    const CellFinding& finding = answer.Findings[i];
    const bool reported = !finding.Reason.empty();
    // The high bit says that a reason and text follow, which leaves seven bits for the outcome.
    answers_ += static_cast<char>(static_cast<unsigned>(finding.Outcome) | (reported ? 0x80U : 0U));
    if (!reported) continue;
    // Each distinct reason is stored once and named by one byte, so there is room for 256 of them.
    auto reason = std::find(reasons_.begin(), reasons_.end(), finding.Reason);
    if (reason == reasons_.end()) {
      reasons_.push_back(finding.Reason);
      reason = reasons_.end() - 1;
    }
    answers_ += static_cast<char>(reason - reasons_.begin());
    // Cut to 255 bytes, the most that the length byte can say.
    const std::string_view text = std::string_view(finding.Text).substr(0, 255);
    answers_ += static_cast<char>(text.size());
    answers_ += text;
  }
}

CellAnswer XlsxRewriter::Decode(std::uint32_t index) const {
  // Serves counting and reporting only: the new texts and Changed are not stored, and whether a
  // string changes is in flags_.
  CellAnswer answer;
  std::size_t at = answerAt_[index];
  const auto byte = [&] { return static_cast<unsigned char>(answers_[at++]); };
  const unsigned count = byte();
  if (count == 0xFF) {
    answer.Blank = true;
    return answer;
  }
  for (unsigned i = 0; i < count; ++i) {
    const unsigned code = byte();
    CellFinding finding;
    finding.Outcome = static_cast<Outcome>(code & 0x7F);
    if (code & 0x80) {
      finding.Reason = reasons_[byte()];
      const std::size_t length = byte();
      finding.Text = answers_.substr(at, length);
      at += length;
    }
    answer.Findings.push_back(std::move(finding));
  }
  return answer;
}

void XlsxRewriter::SheetPass(SheetInfo& sheet, Pass pass, Sink* out) {
  // One loop serves all four passes. It follows the rows and columns in the same way in each; the
  // passes differ in which cells they hold and what they then do with them.
  try {
    PartStream part(archive_, *sheet.Entry, compression_, out);
    XmlStream& xml = part.Xml();
    // The usage pass has read every sheet whole.
    if (pass == Pass::Report || pass == Pass::Write) xml.TrustContent();
    XmlToken token;
    bool rootRead = false, inData = false, rowHasContent = false;
    std::uint64_t row = 0;
    std::size_t nextColumn = 0;
    std::vector<HeaderCell> rowCells;
    std::vector<std::optional<std::uint32_t>> rowStrings;
    std::string edited;
    while (xml.Next(token)) {
      if (!rootRead) {
        // Skips what may come before the root, such as the XML declaration or a comment.
        if (!IsTag(token)) continue;
        if (pass == Pass::Header) sheet.Ns = NamesOfRoot(token.Raw);
        rootRead = true;
        continue;
      }
      const Names& names = sheet.Ns;
      if (names.Is(token.Name, "sheetData")) {
        // True after the start tag, false after the end tag; an empty sheetData opens nothing.
        inData = token.Kind == XmlKind::StartTag;
        continue;
      }
      if (!inData) continue;
      if (IsTag(token) && names.Is(token.Name, "row")) {
        XmlAttribute attribute;
        std::string decoded;
        std::string_view r;
        if (FindAttribute(token.Raw, "r", attribute)) {
          r = attribute.RawValue;
          if (r.find('&') != std::string_view::npos) r = decoded = Decoded(r);
        }
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), number);
        // A row with no usable number, 0 included, follows the one before: after row 7 it is 8. An
        // empty row tag comes here too and so keeps the count right.
        row = error == std::errc() && end == r.data() + r.size() && number > 0 ? number : row + 1;
        nextColumn = 0;
        rowHasContent = false;
        // The vectors may have been moved from at the end of the last row; clearing makes them
        // empty for certain.
        rowCells.clear();
        rowStrings.clear();
        continue;
      }
      if (token.Kind == XmlKind::EndTag && names.Is(token.Name, "row")) {
        // A row without content is neither the header nor a sample, so the header may stand well
        // below row 1.
        if (pass == Pass::Header && rowHasContent) {
          if (!sheet.HeaderRow) {
            sheet.HeaderRow = row;
            sheet.Header = std::move(rowCells);
            sheet.HeaderStrings = std::move(rowStrings);
          } else {
            sheet.Sample.push_back(std::move(rowCells));
            sheet.SampleStrings.push_back(std::move(rowStrings));
          }
          // With the columns given, the header alone is enough; otherwise rows are gathered up to
          // the sample size. The rest of the sheet stays unread in this pass.
          if (!options_.Columns.empty() || sheet.Sample.size() >= kColumnSampleRecords) return;
        }
        continue;
      }
      if (!IsTag(token) || !names.Is(token.Name, "c")) continue;
      // Its r and t, the first of each name, in one reading of the tag.
      XmlAttribute attribute, reference, type;
      bool hasReference = false, hasType = false;
      for (std::size_t at = 0; NextAttribute(token.Raw, at, attribute);) {
        if (!hasReference && attribute.Name == "r") {
          reference = attribute;
          hasReference = true;
        } else if (!hasType && attribute.Name == "t") {
          type = attribute;
          hasType = true;
        }
      }
      const std::size_t column = ColumnOf(hasReference ? &reference : nullptr, nextColumn);
      // Carried past unwanted cells as well, since a later cell without a reference takes its
      // column from here: after B7 that is column 2.
      nextColumn = column + 1;
      // False throughout the header pass, where Plan still has its default values.
      const bool number =
          sheet.Plan.Read && row > sheet.Plan.HeaderRow &&
          std::binary_search(sheet.Plan.Columns.begin(), sheet.Plan.Columns.end(), column);
      // Usage asks only which shared strings are used, and how.
      const bool shared = pass == Pass::Usage && hasType && type.RawValue == "s";
      const bool wanted = pass == Pass::Header || shared || number;
      if (!wanted) {
        PassCell(xml, token);
        continue;
      }
      const std::string_view bytes = HoldCell(xml, token);
      const Cell cell = ReadCell(bytes, names);
      if (pass == Pass::Header) {
        std::optional<std::uint32_t> index;
        std::string text;
        if (cell.Type == "s" && cell.HasValue) {
          index = StringIndex(cell.Value);
        } else if (cell.Inline) {
          text = JoinedText(cell.Runs);
        } else if (cell.HasValue) {
          text = cell.Value;
        }
        // A shared string counts as content before its text is known, as the strings are read
        // after this pass.
        if (index || !renumbering::TrimBlanks(text).empty()) {
          rowHasContent = true;
          rowCells.push_back({column, std::move(text)});
          rowStrings.push_back(index);
        }
        xml.Release();
        continue;
      }
      if (pass == Pass::Usage) {
        if (cell.Type == "s" && cell.HasValue) {
          const std::optional<std::uint32_t> index = StringIndex(cell.Value);
          // The strings are counted after this pass: an index past them is
          // found missing then.
          if (index && *index < kMaxStrings) {
            // The number of strings is not known yet, so flags_ grows to the highest index seen.
            if (*index >= flags_.size()) flags_.resize(*index + 1, 0);
            flags_[*index] |= number ? kUsedByNumber : kUsedElsewhere;
            if (number && *index >= sheet.NumberStrings.size()) {
              sheet.NumberStrings.resize(*index + 1, false);
            }
            // Remembered by sheet, so that Run can tell which sheets must point to the copy of a
            // split string.
            if (number) sheet.NumberStrings[*index] = true;
          }
        } else if (number) {
          NumberCell(sheet, bytes, cell, edited);
          // Settles cells that hold their own text. Those with shared strings wait until Run knows
          // which strings are split.
          sheet.Changes = sheet.Changes || !edited.empty();
        }
        xml.Release();
        continue;
      }
      const CellAnswer answer = NumberCell(sheet, bytes, cell, edited);
      // A sheet is counted in its report pass or in its write pass, never in both, or its numbers
      // would count twice.
      Tally(answer, sheet.Name, column, row, 1, result_.Counts, reporter_);
      if (pass == Pass::Write && !edited.empty()) {
        // HoldCell has moved token on to the cell's last tag, so the replacement covers the whole
        // cell.
        xml.Replace(token.End, edited);
      } else {
        xml.Release();
      }
    }
  } catch (const XmlError& error) {
    InPart(sheet.Part, error);
  }
}

void XlsxRewriter::StringsPass(Pass pass, Sink* out) {
  // The header pass fetches the texts asked for in headerTexts_, the report pass converts the
  // strings that number cells use and sets flags, and the write pass converts the changed ones
  // again, this time for their new text.
  try {
    PartStream part(archive_, *strings_, compression_, out);
    XmlStream& xml = part.Xml();
    // The report pass has read the part whole.
    if (pass == Pass::Write) xml.TrustContent();
    XmlToken token;
    std::optional<Names> names;
    std::uint32_t index = 0;
    std::string appended;
    while (xml.Next(token)) {
      if (!names) {
        if (!IsTag(token)) continue;
        names = NamesOfRoot(token.Raw);
        XmlAttribute unique;
        if (pass == Pass::Write && !split_.empty() &&
            FindAttribute(token.Raw, "uniqueCount", unique)) {
          // The copies add to the unique strings: 10 with 2 split gives 12. A count that cannot be
          // read is replaced by the number counted.
          const std::optional<std::uint32_t> count = StringIndex(Decoded(unique.RawValue));
          xml.Hold(token.Begin);
          xml.Replace(token.End,
                      WithAttribute(token.Raw, unique,
                                    std::to_string(count.value_or(stringCount_) + split_.size())));
        }
        continue;
      }
      // Depth 0 is the root's end tag. The copies go in before it, after every existing item, so
      // the first gets index stringCount_.
      if (token.Kind == XmlKind::EndTag && xml.Depth() == 0 && pass == Pass::Write) {
        xml.Hold(token.Begin);
        xml.Replace(token.End, appended + std::string(token.Raw));
        continue;
      }
      // An item directly under the root has depth 2 with a start tag and 1 as an empty tag;
      // anything deeper is not counted.
      if (!IsTag(token) || xml.Depth() > 2 || !names->Is(token.Name, "si")) continue;
      // Moves on for every item, wanted or not: cells refer to strings by this position.
      const std::uint32_t current = index++;
      if (token.Kind == XmlKind::EmptyTag) {
        // An empty item has an index like any other, and number cells that use it count as blank.
        if (pass == Pass::Report && current < flags_.size() && (flags_[current] & kUsedByNumber)) {
          CellAnswer blank;
          blank.Blank = true;
          Encode(current, blank);
        }
        continue;
      }
      bool wanted = false;
      if (pass == Pass::Header) {
        // Past the greatest index asked for nothing more is needed, so the rest of the part is not
        // read.
        if (headerTexts_.empty() || current > headerTexts_.rbegin()->first) return;
        wanted = headerTexts_.count(current) > 0;
      } else if (pass == Pass::Report) {
        // flags_ may still be shorter than the list of strings. Run gives it the full length
        // before the write pass, which therefore indexes it without a test.
        wanted = current < flags_.size() && (flags_[current] & kUsedByNumber);
      } else {
        wanted = (flags_[current] & kUsedByNumber) && (flags_[current] & kChanges);
      }
      if (!wanted) {
        const std::size_t depth = xml.Depth();
        while (xml.Depth() >= depth && xml.Next(token)) {
        }
        continue;
      }
      const std::uint64_t begin = token.Begin;
      xml.Hold(begin);
      std::vector<CellSegment> runs;
      // With begin as the origin, the runs' offsets fit the held bytes of the item, which
      // ApplyCellText edits below.
      ReadRuns(xml, *names, 2, runs, begin);
      // ReadRuns stops after the </si>: the stream's last token is it.
      const std::uint64_t end = xml.Position();
      if (pass == Pass::Header) {
        headerTexts_[current] = JoinedText(runs);
        xml.Release();
        continue;
      }
      const CellAnswer answer = RewriteCellText(runs, options_.Values);
      if (pass == Pass::Report) {
        Encode(current, answer);
        if (answer.Changed) flags_[current] |= kChanges;
        if (answer.Changed && (flags_[current] & kUsedElsewhere)) {
          flags_[current] |= kSplit;
          // Items come in rising order, so split_ is sorted without more work, as the lower_bound
          // in NumberCell needs.
          split_.push_back(current);
        }
        xml.Release();
        continue;
      }
      const std::string edited = ApplyCellText(xml.Held(end), runs, answer);
      // A split string's original is let through as it is, and its copy waits for the root's end
      // tag; the copies gather in the order of split_.
      if (flags_[current] & kSplit) {
        appended += edited;
        xml.Release();
      } else {
        xml.Replace(end, edited);
      }
    }
    // This pass reads to the end, so index is the full count; the header pass may stop early.
    if (pass == Pass::Report) stringCount_ = index;
  } catch (const XmlError& error) {
    InPart(stringsPart_, error);
  }
}

WorkbookResult XlsxRewriter::Run(Sink& sink) {
  FindParts();
  for (SheetInfo& sheet : sheets_) SheetPass(sheet, Pass::Header, nullptr);
  for (const SheetInfo& sheet : sheets_) {
    for (const std::optional<std::uint32_t>& index : sheet.HeaderStrings) {
      // The subscript only makes the key, as a request to the strings' header pass. An index
      // without a string leaves its text empty.
      if (index) headerTexts_[*index];
    }
    for (const auto& row : sheet.SampleStrings) {
      for (const std::optional<std::uint32_t>& index : row) {
        if (index) headerTexts_[*index];
      }
    }
  }
  if (strings_) StringsPass(Pass::Header, nullptr);
  std::vector<std::string> names;
  std::vector<std::optional<std::uint64_t>> headerRows;
  std::vector<std::vector<HeaderCell>> headers;
  std::vector<SheetRows> samples;
  for (SheetInfo& sheet : sheets_) {
    for (std::size_t i = 0; i < sheet.Header.size(); ++i) {
      const std::optional<std::uint32_t> index = sheet.HeaderStrings[i];
      if (index) sheet.Header[i].Text = headerTexts_[*index];
    }
    for (std::size_t r = 0; r < sheet.Sample.size(); ++r) {
      for (std::size_t i = 0; i < sheet.Sample[r].size(); ++i) {
        const std::optional<std::uint32_t> index = sheet.SampleStrings[r][i];
        if (index) sheet.Sample[r][i].Text = headerTexts_[*index];
      }
    }
    // Moved, since the samples serve only the choice of columns.
    samples.push_back(std::move(sheet.Sample));
    names.push_back(sheet.Name);
    headerRows.push_back(sheet.HeaderRow);
    headers.push_back(sheet.Header);
  }
  // Throws where the options do not fit, and so before the sink has been given anything.
  const std::vector<SheetPlan> plans = PlanSheets(options_, names, headerRows, headers, samples);
  headerTexts_.clear();

  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    sheets_[i].Plan = plans[i];
    if (plans[i].Read) result_.Sheets.push_back(sheets_[i].Name);
  }
  // Every sheet, also those not read, since their cells may share strings with number cells.
  for (SheetInfo& sheet : sheets_) SheetPass(sheet, Pass::Usage, nullptr);
  // Encode writes to this by index, so it needs its size before the strings' report pass; flags_
  // reaches up to the highest index in use.
  answerAt_.assign(flags_.size(), 0);
  if (strings_) StringsPass(Pass::Report, nullptr);
  // Drops the flags of indexes that have no string, and gives strings no cell uses a flag of 0.
  flags_.resize(stringCount_, 0);
  bool stringsChange = !split_.empty();
  for (std::uint32_t i = 0; i < stringCount_; ++i) {
    stringsChange = stringsChange || ((flags_[i] & kChanges) && (flags_[i] & kUsedByNumber));
  }
  bool changed = stringsChange;
  for (SheetInfo& sheet : sheets_) {
    for (const std::uint32_t index : split_) {
      // A split string gives number cells a new index, so the sheets using it must be written. A
      // string that changes in place leaves its sheets as they are.
      sheet.Changes =
          sheet.Changes || (index < sheet.NumberStrings.size() && sheet.NumberStrings[index]);
    }
    std::vector<bool>().swap(sheet.NumberStrings);
    changed = changed || sheet.Changes;
  }
  result_.Changed = changed;
  // With nothing to change there is no new package to build: the sheets are reported in workbook
  // order and the original bytes go out whole.
  if (!changed) {
    for (SheetInfo& sheet : sheets_) {
      if (sheet.Plan.Read) SheetPass(sheet, Pass::Report, nullptr);
    }
    sink.Write(archive_.Bytes());
    return result_;
  }
  ZipWriter writer(archive_, sink, compression_);
  // Sheets copied as they are, whose cells are still to be reported. They
  // are reported in the order of the file, before the next sheet that
  // changes; while the shared strings are written (which reports nothing),
  // on a thread of their own.
  std::vector<SheetInfo*> unreported;
  const auto report = [&] {
    for (SheetInfo* sheet : unreported) SheetPass(*sheet, Pass::Report, nullptr);
    unreported.clear();
  };
  for (const std::size_t index : archive_.FileOrder()) {
    const ZipEntry& entry = archive_.Entries()[index];
    SheetInfo* sheet = nullptr;
    for (SheetInfo& candidate : sheets_) {
      // Compared by address, which works because both point into the archive's own entries.
      if (candidate.Entry == &entry) sheet = &candidate;
    }
    if (sheet && sheet->Changes) {
      // Sheets put off so far come first, so that reports keep the order of the file.
      report();
      SheetPass(*sheet, Pass::Write, &writer.BeginReplace(entry));
      writer.EndReplace();
    } else if (&entry == strings_ && stringsChange) {
      WriteStringsBeside(writer, entry, report, !unreported.empty());
    } else {
      // The copy needs no reading of cells, so the report is put off until a changed sheet,
      // changed strings or the end.
      if (sheet && sheet->Plan.Read) unreported.push_back(sheet);
      writer.Copy(entry);
    }
  }
  // Sheets after the last changed part are still waiting here.
  report();
  writer.Finish();
  return result_;
}

void XlsxRewriter::WriteStringsBeside(ZipWriter& writer, const ZipEntry& entry,
                                      const std::function<void()>& report,
                                      [[maybe_unused]] bool reports) {
  // Run either beside the reports or after them; both ways the sink receives the same bytes.
  const auto write = [&] {
    StringsPass(Pass::Write, &writer.BeginReplace(entry));
    writer.EndReplace();
  };
#ifndef __EMSCRIPTEN__
  if (reports) {
    // The strings pass reads what the report passes read and writes only to
    // the package; the reports alone go to the reporter and the counts. An
    // error is the one the order of the file meets first: a report's.
    std::exception_ptr reportError, writeError;
    // An exception leaving the thread's function would end the program, so it is carried over to
    // the caller's thread.
    std::thread reporting([&] {
      try {
        report();
      } catch (...) {
        reportError = std::current_exception();
      }
    });
    // Caught here as well, because the thread has to be joined first: destroying one that is still
    // joinable ends the program.
    try {
      write();
    } catch (...) {
      writeError = std::current_exception();
    }
    // After this both error pointers can be read, and unreported is empty again for Run.
    reporting.join();
    if (reportError) std::rethrow_exception(reportError);
    if (writeError) std::rethrow_exception(writeError);
    return;
  }
#endif
  // One after the other: so too in the page's worker, which has no threads.
  report();
  write();
}

}  // namespace

WorkbookResult RewriteXlsx(const ZipArchive& archive, const WorkbookOptions& options,
                           Compression& compression, Sink& sink, CellReporter& reporter) {
  // A new rewriter for each call, as the state left by a run does not suit another package.
  return XlsxRewriter(archive, options, compression, reporter).Run(sink);
}

}  // namespace batch::workbook
