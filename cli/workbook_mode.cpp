// prevod --xlsx FILE... and prevod --ods FILE...: workbooks rewritten in
// place, with the options of --csv that fit a workbook.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <ostream>

#include "batch/file_opening.h"
#include "batch/name_fold.h"
#include "batch/workbook/workbook.h"
#include "batch/workbook/zlib_compression.h"
#include "cli/failure.h"
#include "cli/fd_stream.h"
#include "cli/file_mode_texts.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/output_file.h"
#include "cli/terminal_report.h"

namespace prevod {

namespace {

namespace texts {
// A Message keeps only the pointer to its English source, so these can be constants. The
// translation is looked up each time one is converted to a string_view, in the locale in force
// then.
inline constexpr Message kXlsxHelp =
    N_("Convert the number cells of an Excel workbook (.xlsx, .xlsm) in place; once for each file");
inline constexpr Message kOdsHelp =
    N_("Convert the number cells of a Calc workbook (.ods) in place; once for each file");
inline constexpr Message kSheetHelp =
    N_("Workbooks: a sheet to read, by name or number from 1, once for each (none: every "
       "sheet whose header row has the columns)");
inline constexpr Message kBothKinds = N_("--xlsx and --ods go one at a time");
inline constexpr Message kNotWithCsv = N_("--xlsx and --ods do not go with --csv or --vcard");
inline constexpr Message kSheetWithoutWorkbook = N_("--sheet goes with --xlsx or --ods");
inline constexpr Message kKeepOriginal =
    N_("--keep-original does not go with workbooks: a column put in would shift the formulas, "
       "merged cells, validations, conditional formats, names, tables and charts after it");
inline constexpr Message kCsvOnly =
    N_("--delimiter, --no-header and --encoding do not go with workbooks");
inline constexpr Message kWhereTo =
    N_("a workbook goes to a file: give -o OUT (-o - for standard output) or --in-place");
inline constexpr Message kOperands = N_("--xlsx and --ods take no operand, --input or --table");
inline constexpr Message kJson = N_("--json does not go with --xlsx or --ods");
}  // namespace texts

// Diagnostics and the summary of one workbook on standard error:
// "prevod: FILE:SHEET!B7: REASON: "TEXT"".
class WorkbookReporter : public batch::workbook::CellReporter {
 public:
  // name must be printable already, since it goes into the diagnostics and the summary as it
  // stands. streams is held by reference and must outlive the reporter.
  WorkbookReporter(const Streams& streams, std::string name)
      : report_(streams), name_(std::move(name)) {}

  // The sheet's name and the cell's text come from the workbook, so both go through
  // AppendPrintableText. The line is only queued in report_ and may reach standard error much
  // later.
  void Diagnose(const batch::workbook::CellDiagnostic& diagnostic) override {
    std::string text = "prevod: " + name_ + ":";
    AppendPrintableText(text, diagnostic.Sheet);
    text += "!";
    text += diagnostic.Cell;
    text += ": ";
    text += TranslateView(diagnostic.Reason);
    text += ": \"";
    // The limit counts bytes of the raw text, before it is made printable.
    AppendPrintableText(text, diagnostic.Text.substr(0, batch::kMaxQuotedBytes));
    text += "\"\n";
    report_.Add(text);
  }

  // The line is written straight to Err, past the buffer of report_, so pending diagnostics must
  // be flushed first or they would come out after the summary.
  void Summary(const batch::LineCounts& counts, std::string_view ending) {
    report_.Flush();
    // The total is worked out here from the blank cells and all outcomes: 4 converted, 1 unknown
    // and 2 blank give 7 values.
    std::uint64_t values = counts.Blank;
    for (const std::uint64_t count : counts.ByOutcome) values += count;
    std::string line =
        SummaryLine(name_ + ": ", values, file_texts::kValues, counts, file_texts::kEmpty.Source());
    // SummaryLine ends in a newline; without it, ending continues the same line.
    line.pop_back();
    report_.streams().Err << line << ending << std::flush;
  }
  void Flush() { report_.Flush(); }

 private:
  TerminalReport report_;
  std::string name_;
};

// When both lists are filled the Calc files would be passed over, so WorkbooksUsageError has to
// refuse that case first. The reference points into arguments.
const std::vector<std::string>& WorkbooksOf(const FileModeArguments& arguments) {
  return arguments.XlsxFiles.empty() ? arguments.OdsFiles : arguments.XlsxFiles;
}

// The whole input (a mapped file in place, else read into bytes), once its
// first block shows a workbook of the kind asked: else FileRefused, before
// the rest is read.
std::string_view WholeWorkbook(batch::Source& source, batch::workbook::WorkbookKind kind,
                               std::string& bytes) {
  batch::OpenRequest request;
  request.Kind =
      kind == batch::workbook::WorkbookKind::Xlsx ? batch::FileKind::Xlsx : batch::FileKind::Ods;
  const std::string_view mapped = source.InPlace();
  // The mapped view is taken only while nothing has been read from the source. An empty view, as
  // for an input that can't be mapped, leads to the reading loop.
  if (!mapped.empty() && source.ReadSoFar() == 0) {
    batch::JudgeFile(mapped.substr(0, batch::kFirstBlockBytes), request);
    return mapped;
  }
  char buffer[1 << 16];
  bool judged = false;
  while (const std::size_t got = source.Read(buffer, sizeof buffer)) {
    bytes.append(buffer, got);
    // Reads may be short, so the check waits until a full first block has gathered, and is made
    // once.
    if (!judged && bytes.size() >= batch::kFirstBlockBytes) {
      batch::JudgeFile(std::string_view(bytes).substr(0, batch::kFirstBlockBytes), request);
      judged = true;
    }
  }
  // An input shorter than the first block, an empty one included, is judged here by all it has.
  if (!judged) batch::JudgeFile(bytes, request);
  // The view points into the caller's string, which must stay alive and unchanged while the
  // package is in use.
  return bytes;
}

// Every exception ends here as an exit status, so RunWorkbooks can go on to the next file. The
// inner try exists for the reporter: it lives only there, and its diagnostics must be out before
// Fail reports the error.
int RunWorkbook(const Options& options, batch::workbook::WorkbookKind kind, const std::string& path,
                const Streams& streams) {
  const FileModeArguments& arguments = options.Files;
  const std::string shownName =
      IsStandardInput(path) ? std::string(messages::kStandardInput) : path;
  try {
    // Declared before package, as is bytes: the view borrows from one or the other, so both have
    // to outlive the rewrite.
    Input input(path, streams.In);
    std::string bytes;
    const std::string_view package = WholeWorkbook(input.Source(), kind, bytes);
    WorkbookReporter reporter(streams, PrintableText(shownName));
    try {
      batch::workbook::WorkbookOptions workbook;
      workbook.Columns = arguments.Columns;
      workbook.Sheets = arguments.Sheets;
      workbook.Values.E164 = options.E164;
      workbook.Values.Read = options.Read();
      workbook.FoldName = batch::FoldName;
      // -o or --in-place is given: a package is written nowhere by default.
      std::unique_ptr<OutputFile> output = OutputFor(arguments, path, input.Status());
      std::unique_ptr<BufferedSink> standardOutput;
      // No OutputFile means that the result goes to standard output.
      if (!output) standardOutput = std::make_unique<BufferedSink>(streams.Out);
      // The rewrite reads the package whole and fails before its first write.
      const batch::workbook::WorkbookResult result = batch::workbook::RewriteWorkbook(
          package, kind, workbook, batch::workbook::ZlibCompression(),
          output ? output->Sink() : static_cast<batch::Sink&>(*standardOutput), reporter);
      if (standardOutput) standardOutput->Flush();
      // The second argument is true only for an in-place run that changed nothing.
      const std::string ending =
          FinishOutput(output, output && arguments.InPlace && !result.Changed);
      reporter.Summary(result.Counts, ending);
      return result.Counts.AllGood() ? kExitAllConverted : kExitSomeNotConverted;
    } catch (...) {
      // TerminalReport writes nothing when it is destroyed, so without this the pending
      // diagnostics would be lost.
      reporter.Flush();
      throw;
    }
  } catch (...) {
    return Fail(streams, shownName);
  }
}

}  // namespace

// The help texts are translated here, as they are copied into strings, so StartTranslation must
// have run before.
void AddWorkbookOptions(CLI::App& app, FileModeArguments& arguments) {
  OnceForEach(app.add_option("--xlsx", arguments.XlsxFiles, std::string(texts::kXlsxHelp)))
      ->type_name(std::string(Translate(N_("FILE"))));
  OnceForEach(app.add_option("--ods", arguments.OdsFiles, std::string(texts::kOdsHelp)))
      ->type_name(std::string(Translate(N_("FILE"))));
  OnceForEach(app.add_option("--sheet", arguments.Sheets, std::string(texts::kSheetHelp)))
      ->type_name(std::string(Translate(N_("NAME|N"))));
}

// --sheet alone counts too, so that WorkbooksUsageError can answer it with a message of its own.
bool TakesWorkbooks(const Options& options) {
  const FileModeArguments& arguments = options.Files;
  return !arguments.XlsxFiles.empty() || !arguments.OdsFiles.empty() || !arguments.Sheets.empty();
}

// Empty means that the options fit together; otherwise the first rule broken gives the message.
// Later checks build on earlier ones: past the second, exactly one kind of workbook is given.
std::string WorkbooksUsageError(const Options& options) {
  const FileModeArguments& arguments = options.Files;
  const bool xlsx = !arguments.XlsxFiles.empty();
  const bool ods = !arguments.OdsFiles.empty();
  if (!xlsx && !ods) return std::string(texts::kSheetWithoutWorkbook);
  if (xlsx && ods) return std::string(texts::kBothKinds);
  if (!arguments.CsvFiles.empty() || !arguments.VcardFiles.empty()) {
    return std::string(texts::kNotWithCsv);
  }
  if (!options.Operands.empty() || !options.Inputs.empty() || options.Table) {
    return std::string(texts::kOperands);
  }
  if (options.Json) return std::string(texts::kJson);
  if (!arguments.KeepOriginal.empty()) return std::string(texts::kKeepOriginal);
  if (!arguments.Delimiter.empty() || arguments.NoHeader || !arguments.Encoding.empty()) {
    return std::string(texts::kCsvOnly);
  }
  // OutputGiven tells an -o with an empty name from no -o at all.
  if (arguments.OutputGiven && arguments.OutputFile.empty()) {
    return std::string(file_texts::kOutputEmpty);
  }
  if (arguments.OutputGiven && arguments.InPlace) {
    return std::string(file_texts::kOutputAndInPlace);
  }
  if (!arguments.OutputGiven && !arguments.InPlace) return std::string(texts::kWhereTo);
  if (arguments.NoBackup && !arguments.InPlace) {
    return std::string(file_texts::kNoBackupWithoutInPlace);
  }
  // Safe to ask only now, with both kinds together already refused.
  const std::vector<std::string>& files = WorkbooksOf(arguments);
  if (arguments.InPlace && std::any_of(files.begin(), files.end(), IsStandardInput)) {
    return std::string(file_texts::kStandardInputInPlace);
  }
  // One -o can't take several workbooks, while in place each file has its own output.
  if (files.size() > 1 && !arguments.InPlace) return std::string(file_texts::kSeveralFiles);
  return {};
}

int RunWorkbooks(const Options& options, const Streams& streams) {
  // The same test as in WorkbooksOf; the two must agree, or files would be read as the wrong kind.
  const batch::workbook::WorkbookKind kind = options.Files.XlsxFiles.empty()
                                                 ? batch::workbook::WorkbookKind::Ods
                                                 : batch::workbook::WorkbookKind::Xlsx;
  int status = kExitAllConverted;
  for (const std::string& path : WorkbooksOf(options.Files)) {
    // The highest status wins: a good file after a bad one doesn't hide it, and a failed file
    // doesn't stop the rest.
    status = std::max(status, RunWorkbook(options, kind, path, streams));
  }
  return status;
}

}  // namespace prevod
