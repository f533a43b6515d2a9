// The page's way into the core: plain C functions over the WebAssembly
// memory, so the page's script needs no generated glue beyond emscripten's
// loader. Every answer that is more than bytes is one JSON text; the texts in
// it are the core's and the window table's own.
//
// An answer stays valid until the next call of the same function.

#include "web/binding.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "batch/file_opening.h"
#include "batch/line_rewriter.h"
#include "batch/name_fold.h"
#include "batch/stream.h"
#include "batch/text_encoding.h"
#include "batch/workbook/workbook.h"
#include "renumbering/renumbering.h"
#include "renumbering/whole_number.h"
#include "ui/commands.h"
#include "ui/form.h"
#include "ui/texts.h"
#include "web/pako_compression.h"

namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not UTF-8 come out as U+FFFD, as in prevod's JSON.
std::string Dump(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A text answer and its length, for the page to read from memory.
struct Answer {
  std::string bytes;
  const char* Give(std::string text) {
    bytes = std::move(text);
    return bytes.c_str();
  }
};
Answer formAnswer, clickAnswer, lineAnswer, listAnswer, fileAnswer;
std::string listText;

// Appends to a string the page reads in place.
class AppendSink : public batch::Sink {
 public:
  explicit AppendSink(std::string& bytes) : bytes_(bytes) {}
  void Write(std::string_view bytes) override { bytes_.append(bytes); }

 private:
  std::string& bytes_;
};

std::string_view KindName(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::Frame:
      return "Frame";
    case ui::ControlKind::Label:
      return "Label";
    case ui::ControlKind::TextField:
      return "TextField";
    case ui::ControlKind::Button:
      return "Button";
  }
  return "";
}

// Outcomes in the order of the counts, by the core's names.
constexpr std::size_t kOutcomeCount = std::tuple_size_v<decltype(batch::LineCounts{}.ByOutcome)>;

Json OutcomeNames() {
  Json names = Json::array();
  for (std::size_t i = 0; i < kOutcomeCount; ++i)
    names.push_back(std::string(renumbering::OutcomeName(static_cast<renumbering::Outcome>(i))));
  return names;
}

// Outcomes a summary names only where there are some.
Json RareOutcomes() {
  Json rare = Json::array();
  for (std::size_t i = 0; i < kOutcomeCount; ++i)
    rare.push_back(renumbering::IsRareOutcome(static_cast<renumbering::Outcome>(i)));
  return rare;
}

Json Counts(const batch::LineCounts& counts) {
  Json byOutcome = Json::array();
  for (std::uint64_t count : counts.ByOutcome) byOutcome.push_back(count);
  return {{"byOutcome", byOutcome},
          {"blank", counts.Blank},
          {"notValidToday", counts.NotValidToday},
          {"lines", counts.Lines},
          {"bytes", counts.Bytes}};
}

// An error of the rewriters: its English text, and its forms and values
// for the page to put in its own words.
Json SetupErrorAnswer(const batch::SetupError& error) {
  std::string message = error.what();
  if (!error.Detail().empty()) message += "; " + error.Detail();
  const auto form = [](const batch::MessageForm& message) {
    Json given = {{"form", std::string(message.Form)}, {"values", message.Values}};
    if (!message.Where.empty()) given["where"] = message.Where;
    return given;
  };
  Json answer = {{"error", message}, {"message", form(error.Message())}};
  if (!error.Detail().empty()) answer["detail"] = form(error.DetailMessage());
  return answer;
}

// The window's texts live in the page's fields; the commands read and write
// them here, and the page shows what they set.
class PageForm : public ui::FormView {
 public:
  std::string Text(ui::ControlId control) const override {
    return texts_[ui::ControlIndex(control)];
  }
  void SetText(ui::ControlId control, std::string_view text) override {
    texts_[ui::ControlIndex(control)] = std::string(text);
    set_[ui::Control(control).Name] = std::string(text);
  }
  void Close() override { closed_ = true; }

  void Put(std::size_t index, std::string text) { texts_.at(index) = std::move(text); }
  Json TakeChanges() {
    Json changes = {{"texts", std::move(set_)}, {"closed", closed_}};
    set_ = Json::object();
    closed_ = false;
    return changes;
  }

 private:
  std::array<std::string, ui::kControls.size()> texts_;
  Json set_ = Json::object();
  bool closed_ = false;
};
PageForm pageForm;

// Keeps the first diagnostics of a run for the page; counts the rest.
class KeptDiagnostics : public batch::Reporter {
 public:
  static constexpr std::size_t kKept = 1000;
  void Diagnose(const batch::Diagnostic& diagnostic) override {
    ++count_;
    if (kept_.size() >= kKept) return;
    kept_.push_back({{"line", diagnostic.Line},
                     {"where", std::string(diagnostic.Where)},
                     {"outcome", static_cast<int>(diagnostic.Outcome)},
                     {"reason", std::string(diagnostic.Reason)},
                     {"text", batch::ToUtf8(diagnostic.Text, diagnostic.Encoding)},
                     {"truncated", diagnostic.Truncated}});
  }
  Json Take() {
    Json all = {{"count", count_}, {"kept", std::move(kept_)}};
    kept_ = Json::array();
    count_ = 0;
    return all;
  }

 private:
  Json kept_ = Json::array();
  std::uint64_t count_ = 0;
};

// The same for a workbook's cells.
class WorkbookDiagnostics : public batch::workbook::CellReporter {
 public:
  void Diagnose(const batch::workbook::CellDiagnostic& diagnostic) override {
    ++count_;
    if (kept_.size() >= KeptDiagnostics::kKept) return;
    kept_.push_back({{"line", std::string(diagnostic.Sheet) + "!" + std::string(diagnostic.Cell)},
                     {"where", ""},
                     {"outcome", static_cast<int>(diagnostic.Outcome)},
                     {"reason", std::string(diagnostic.Reason)},
                     {"text", std::string(diagnostic.Text)},
                     {"truncated", false}});
  }
  Json Take() { return {{"count", count_}, {"kept", std::move(kept_)}}; }

 private:
  Json kept_ = Json::array();
  std::uint64_t count_ = 0;
};

batch::Format FormatOf(int e164) {
  return e164 ? batch::Format::E164 : batch::Format::National;
}

// The file being converted, read through the page's worker in large pieces.
EM_JS(std::size_t, ReadFilePiece, (char* buffer, std::size_t size),
      { return Module.readFilePiece(buffer, size); });
EM_JS(void, WriteFilePiece, (const char* bytes, std::size_t size),
      { Module.writeFilePiece(bytes, size); });

class PageFileSource : public batch::Source {
 public:
  std::size_t Read(char* buffer, std::size_t size) override {
    if (start_ == end_) {
      start_ = 0;
      end_ = ReadFilePiece(piece_.data(), piece_.size());
      if (end_ == 0) return 0;
    }
    const std::size_t n = std::min(size, end_ - start_);
    std::copy_n(piece_.data() + start_, n, buffer);
    start_ += n;
    return n;
  }

 private:
  std::vector<char> piece_ = std::vector<char>(1 << 20);
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

class PageFileSink : public batch::Sink {
 public:
  void Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kPiece) Flush();
    if (bytes.size() >= kPiece) {
      WriteFilePiece(bytes.data(), bytes.size());
    } else {
      buffer_.append(bytes);
    }
  }
  void Flush() {
    if (!buffer_.empty()) WriteFilePiece(buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  std::string buffer_;
};

// The list conversion of web_list; throws what the rewriter throws (no
// memory left).
const char* ConvertList(std::string_view input, int e164, std::size_t tableLines) {
  KeptDiagnostics diagnostics;
  batch::LineOptions options;
  options.Format = FormatOf(e164);
  options.Threads = 1;
  batch::StringSource source(input);
  listText.clear();
  listText.reserve(input.size() + input.size() / 4);
  AppendSink sink(listText);
  const batch::LineCounts counts = batch::RewriteLines(source, sink, options, diagnostics);

  std::size_t tableEnd = 0;
  for (std::size_t line = 0; line < tableLines && tableEnd < input.size(); ++line) {
    const std::size_t newline = input.find('\n', tableEnd);
    tableEnd = newline == std::string_view::npos ? input.size() : newline + 1;
  }
  batch::StringSource tableSource(input.substr(0, tableEnd));
  batch::StringSink tableSink;
  batch::LineOptions tableOptions;
  tableOptions.Format = batch::Format::Json;
  tableOptions.Threads = 1;
  KeptDiagnostics ignored;
  batch::RewriteLines(tableSource, tableSink, tableOptions, ignored);

  const Json answer = {{"counts", Counts(counts)},
                       {"diagnostics", diagnostics.Take()},
                       {"table", tableSink.Bytes()}};
  return listAnswer.Give(Dump(answer));
}

}  // namespace

extern "C" {

// The window as data, the about texts' command, the outcomes' names.
EMSCRIPTEN_KEEPALIVE const char* web_form() {
  Json controls = Json::array();
  for (const ui::ControlSpec& control : ui::kControls) {
    const ui::FontSpec& font = ui::FontOf(control);
    controls.push_back({
        {"name", std::string(control.Name)},
        {"kind", std::string(KindName(control.Kind))},
        {"parent", std::string(ui::Control(control.Parent).Name)},
        {"place",
         {control.Place.Left, control.Place.Top, control.Place.Width, control.Place.Height}},
        {"startText", std::string(control.StartText)},
        {"accessibleName", std::string(control.AccessibleName)},
        {"maxLength", control.MaxLength},
        {"readOnly", control.ReadOnly},
        {"centred", control.Centred},
        {"blueText", control.BlueText},
        {"font",
         {{"face", std::string(font.Face)},
          {"pointSize", font.PointSize},
          {"bold", font.Bold},
          {"italic", font.Italic}}},
        {"tabStop", control.TabStop},
        {"tabIndex", control.TabIndex},
    });
  }
  Json tabCycle = Json::array();
  for (ui::ControlId id : ui::TabCycle()) tabCycle.push_back(std::string(ui::Control(id).Name));
  const Json form = {
      {"caption", std::string(ui::kForm.Caption)},
      {"clientPlace",
       {ui::kForm.ClientPlace.Left, ui::kForm.ClientPlace.Top, ui::kForm.ClientPlace.Width,
        ui::kForm.ClientPlace.Height}},
      {"controls", controls},
      {"tabCycle", tabCycle},
      {"outcomes", OutcomeNames()},
      {"rareOutcomes", RareOutcomes()},
      {"notValidTodayWord", std::string(renumbering::kNotValidTodayWord)},
      // The desktop programs' address in the about texts, for which the page
      // shows its own.
      {"aboutWebAddress", std::string(ui::texts::AboutWebAddress)},
  };
  return formAnswer.Give(Dump(form));
}

// A field's text as typed, before a click; index in the window table's order.
EMSCRIPTEN_KEEPALIVE void web_set_text(std::size_t index, const char* text, std::size_t size) {
  pageForm.Put(index, std::string(text, size));
}

// Runs a control's command: the texts it set, by control name, and whether
// it closed the window.
EMSCRIPTEN_KEEPALIVE const char* web_click(std::size_t index) {
  ui::Click(ui::kControls.at(index).Id, pageForm);
  return clickAnswer.Give(Dump(pageForm.TakeChanges()));
}

// One whole number as prevod --json writes it as a line of a stream.
EMSCRIPTEN_KEEPALIVE const char* web_number(const char* text, std::size_t size) {
  std::string out;
  batch::RewriteLine({text, size}, batch::Format::Json, out);
  return lineAnswer.Give(std::move(out));
}

// A pasted list, converted as prevod converts a stream on one thread. The
// converted bytes are read with web_list_text; the answer holds the counts,
// the lines that did not convert and, for the first tableLines lines, each
// line as prevod --json writes it.
EMSCRIPTEN_KEEPALIVE const char* web_list(const char* text, std::size_t size, int e164,
                                          std::size_t tableLines) {
  try {
    return ConvertList({text, size}, e164, tableLines);
  } catch (const std::exception& error) {
    listText.clear();
    return listAnswer.Give(Dump({{"error", error.what()}}));
  }
}

EMSCRIPTEN_KEEPALIVE const char* web_list_text() {
  return listText.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t web_list_text_size() {
  return listText.size();
}

}  // extern "C"

namespace {

// The options' list under key: a list as given, one text as one (split at
// commas where commas is set), none where absent or empty.
std::vector<std::string> ListOf(const Json& given, const char* key, bool commas = false) {
  if (!given.contains(key)) return {};
  const Json& value = given.at(key);
  if (value.is_array()) return value.get<std::vector<std::string>>();
  const std::string one = value.get<std::string>();
  std::vector<std::string> list;
  std::size_t from = 0;
  while (from <= one.size()) {
    const std::size_t to = commas ? std::min(one.find(',', from), one.size()) : one.size();
    const std::string_view item =
        renumbering::TrimBlanks(std::string_view(one).substr(from, to - from));
    if (!item.empty()) list.emplace_back(commas ? item : std::string_view(one));
    from = to + 1;
  }
  return list;
}

// A workbook opened (its first block read) rewritten whole.
Json RewriteWorkbook(batch::OpenedFile& opened, const Json& given) {
  WorkbookDiagnostics diagnostics;
  batch::workbook::WorkbookOptions options;
  options.Columns = ListOf(given, "column", true);
  options.Sheets = ListOf(given, "sheet");
  options.Values.E164 = given.value("e164", false);
  options.Values.Read.RestoreZero = given.value("restoreZero", false);
  options.FoldName = batch::FoldName;
  std::string package;
  char buffer[1 << 16];
  while (const std::size_t got = opened.Text().Read(buffer, sizeof buffer)) {
    package.append(buffer, got);
  }
  // A zip whose first block shows no workbook: its entries tell, as the
  // workbook door's reader tells them.
  const batch::workbook::WorkbookKind kind =
      opened.Kind() == batch::FileKind::Ods    ? batch::workbook::WorkbookKind::Ods
      : opened.Kind() == batch::FileKind::Xlsx ? batch::workbook::WorkbookKind::Xlsx
                                               : batch::workbook::PackageKind(package);
  PageFileSink sink;
  const batch::workbook::WorkbookResult result = batch::workbook::RewriteWorkbook(
      package, kind, options, web::PakoCompression(), sink, diagnostics);
  sink.Flush();
  return {{"kind", kind == batch::workbook::WorkbookKind::Ods ? "ods" : "xlsx"},
          {"counts", Counts(result.Counts)},
          {"diagnostics", diagnostics.Take()}};
}

}  // namespace

extern "C" {

// A file read through Module.readFilePiece and written through
// Module.writeFilePiece, opened as prevod opens it (batch/file_opening.h),
// with prevod's options: kind ("csv", "vcard", or absent: judged from the
// file, a workbook too), column (a name or number, or a list of them; absent
// or empty: the columns found; for a workbook one text is a list split at
// commas), delimiter ("" for the one found), header, keepOriginal (absent for
// none), e164; for a workbook, sheet (one or a list) and restoreZero. The
// answer says what the file was found to be: kind, and for text its
// encoding, delimiter, the number columns and the header's names. A
// workbook's diagnostic's line is "SHEET!B7".
EMSCRIPTEN_KEEPALIVE const char* web_file(const char* optionsJson) {
  Json answer;
  KeptDiagnostics diagnostics;
  try {
    const Json given = Json::parse(optionsJson);
    batch::OpenRequest request;
    const std::string kind = given.value("kind", "");
    if (kind == "csv") request.Kind = batch::FileKind::Csv;
    if (kind == "vcard") request.Kind = batch::FileKind::Vcard;
    request.NameOptions = false;
    request.Workbooks = true;
    request.Columns = ListOf(given, "column");
    request.Delimiter = batch::ReadDelimiterName(given.value("delimiter", ""));
    request.Header = given.value("header", true);
    request.KeepOriginal = ListOf(given, "keepOriginal");
    PageFileSource source;
    batch::OpenedFile opened(source, request);
    if (opened.Kind() == batch::FileKind::Xlsx || opened.Kind() == batch::FileKind::Ods ||
        opened.Kind() == batch::FileKind::Zip) {
      return fileAnswer.Give(Dump(RewriteWorkbook(opened, given)));
    }
    PageFileSink sink;
    batch::RewriteSettings settings;
    settings.Format = FormatOf(given.value("e164", false));
    settings.Threads = 1;
    const batch::FileAnswer result = opened.Rewrite(sink, settings, diagnostics);
    sink.Flush();
    answer["kind"] = std::string(batch::FileKindName(result.Kind));
    answer["utf16"] = result.Utf16.has_value();
    answer["encoding"] = result.Encoding == batch::TextEncoding::Utf8 ? "utf-8" : "windows-1250";
    if (result.Kind == batch::FileKind::Csv) {
      answer["delimiter"] = std::string(1, result.Delimiter);
      answer["columns"] = result.Columns;
      answer["columnNumbers"] = result.ColumnNumbers;
      answer["columnsFound"] = result.ColumnsFound;
      answer["names"] = result.Names;
    }
    answer["counts"] = Counts(result.Counts);
    answer["diagnostics"] = diagnostics.Take();
  } catch (const batch::FileRefused& refused) {
    answer = {{"refused", refused.what()}};
  } catch (const batch::SetupError& error) {
    answer = SetupErrorAnswer(error);
  } catch (const std::exception& error) {
    answer = {{"error", error.what()}};
  }
  return fileAnswer.Give(Dump(answer));
}

}  // extern "C"
