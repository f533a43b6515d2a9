/*
 * Runs the CSV and vCard modes: it claims the command line, checks the options against each other,
 * then rewrites the files one after another. FilesUsageError has to come back empty before
 * RunFiles starts, because the later code counts on one kind of file and on readable option
 * values. RunFile opens the input, picks a sink with OutputFor, has the opened file rewritten into
 * it and lets FinishOutput settle the result before the summary is printed. An exception ends only
 * the file it came from; the loop goes on and keeps the worst exit status.
 */
#include "cli/file_modes.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "batch/file_opening.h"
#include "cli/failure.h"
#include "cli/fd_stream.h"
#include "cli/file_mode_texts.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/output_file.h"
#include "cli/terminal_report.h"

namespace prevod {

namespace {

// Diagnostics, progress and the summary of one file on standard error, in
// the stream mode's forms with the column or property after the line:
// "prevod: FILE:LINE: COLUMN: REASON: "TEXT"".
class FileReporter : public NamedReporter {
 public:
  FileReporter(const Streams& streams, std::string name, std::uint64_t size)
      : NamedReporter(streams, PrintableText(name)), size_(size) {}

  void Progress(std::uint64_t bytesDone, std::uint64_t /*linesDone*/) override {
    if (!report_.ProgressDue()) return;
    std::string text = "prevod: " + name_ + " ";
    AppendMegabytes(text, bytesDone);
    // Size 0 stands for no usable total, as for a UTF-16 file, and must not reach the division
    // below.
    if (size_ > 0) {
      text += ' ';
      // The fraction is dropped: 1999 of 3000 bytes shows 66. The cap holds the figure at 100 if
      // more bytes are read than the size given at the start.
      text += WithValue(Translate(N_("({}%)")),
                        std::to_string(std::min<std::uint64_t>(100, bytesDone * 100 / size_)));
    }
    report_.ShowProgress(text);
  }

  // "prevod: book.vcf: 7 numbers: 4 converted, ..., 0 empty", then ending
  // (what became of the file, and the newline).
  void Summary(const batch::LineCounts& counts, std::string_view ending) {
    report_.Flush();
    // Blank is held apart from ByOutcome, so the total needs both: outcomes of 4 and 1 with 2
    // blank make 7.
    std::uint64_t values = counts.Blank;
    for (const std::uint64_t count : counts.ByOutcome) values += count;
    std::string line =
        SummaryLine(name_ + ": ", values, file_texts::kValues, counts, file_texts::kEmpty.Source());
    line.pop_back();  // its newline
    report_.streams().Err << line << ending << std::flush;
  }

  void Flush() { report_.Flush(); }

 private:
  std::uint64_t size_;
};

// True for a lone --force or --delimiter too, so that FilesUsageError can refuse it with a fitting
// text. OutputGiven is tested and not OutputFile, which lets -o with an empty name count.
bool AnyFileOption(const FileModeArguments& arguments) {
  return !arguments.CsvFiles.empty() || !arguments.VcardFiles.empty() ||
         !arguments.Columns.empty() || !arguments.Delimiter.empty() || arguments.NoHeader ||
         !arguments.KeepOriginal.empty() || !arguments.Encoding.empty() || arguments.OutputGiven ||
         arguments.Force || arguments.InPlace || arguments.NoBackup;
}

// The vCard list is also the answer when both are empty. The reference points into arguments and
// lasts only as long as they do.
const std::vector<std::string>& FilesOf(const FileModeArguments& arguments) {
  return arguments.CsvFiles.empty() ? arguments.VcardFiles : arguments.CsvFiles;
}

// What the file is asked to be and how to read it, from the options.
batch::OpenRequest RequestOf(const FileModeArguments& arguments) {
  batch::OpenRequest request;
  request.Kind = arguments.CsvFiles.empty() ? batch::FileKind::Vcard : batch::FileKind::Csv;
  // FilesUsageError has already turned away a name that gives no choice, so Judged is the fallback
  // for a call without that check.
  request.Encoding =
      batch::ReadEncodingChoice(arguments.Encoding).value_or(batch::EncodingChoice::Judged);
  // For vCard these fields keep their defaults; FilesUsageError refuses the options behind them
  // there.
  if (request.Kind == batch::FileKind::Csv) {
    request.Columns = arguments.Columns;
    request.Delimiter = batch::ReadDelimiterName(arguments.Delimiter);  // none when not given
    request.Header = !arguments.NoHeader;
    request.KeepOriginal = arguments.KeepOriginal;
  }
  return request;
}

// "prevod: FILE: number columns found: "Telefón", "Mobil"".
std::string FoundColumnsLine(const std::string& shownName, const std::vector<std::string>& labels) {
  std::string line = "prevod: " + PrintableText(shownName) + std::string(file_texts::kColumnsFound);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) line += ", ";
    line += "\"" + PrintableText(labels[i]) + "\"";
  }
  return line + "\n";
}

// One file read, rewritten and reported on its own; its exit status.
int RunFile(const FileModeArguments& arguments, batch::Format format,
            const renumbering::ReadOptions& read, const std::string& path, const Streams& streams) {
  const std::string shownName =
      IsStandardInput(path) ? std::string(messages::kStandardInput) : path;
  try {
    // Declared before opened, which is built on its source, so that it is destroyed after it.
    Input input(path, streams.In);
    batch::OpenedFile opened(input.Source(), RequestOf(arguments));
    // Progress in percent of the file only where bytes read are bytes of it.
    FileReporter reporter(streams, shownName, opened.Utf16() ? 0 : input.Size());
    try {
      // Made before any conversion: a target that exists without --force fails here, not after the
      // work is done.
      std::unique_ptr<OutputFile> output = OutputFor(arguments, path, input.Status());
      std::unique_ptr<BufferedSink> standardOutput;
      if (!output) standardOutput = std::make_unique<BufferedSink>(streams.Out);
      batch::Sink& bytesOut = output ? output->Sink() : *standardOutput;
      batch::RewriteSettings settings;
      settings.Format = format;
      settings.Read = read;
      // The callback holds references to locals of this block, so it must not be called once the
      // block is left.
      settings.ColumnsFound = [&](const std::vector<std::string>& labels) {
        reporter.Flush();
        streams.Err << FoundColumnsLine(shownName, labels) << std::flush;
      };
      batch::FileAnswer rewritten;
      try {
        rewritten = opened.Rewrite(bytesOut, settings, reporter);
      } catch (const batch::InputFailed&) {
        // What was converted before the input failed is not lost.
        if (standardOutput) standardOutput->Flush();
        // FinishOutput is skipped this way, so output's destructor removes a temporary file and
        // its target stays as it was.
        throw;
      }
      // Either kind of output is finished before the summary, so an exception here leads to Fail
      // and no summary claims success.
      if (standardOutput) standardOutput->Flush();
      // SameAsOriginal reads the temporary file back, so it has to run before Commit closes it.
      // The tests to its left keep it from being called for -o or standard output, which have no
      // original to compare.
      const std::string ending =
          FinishOutput(output, output && arguments.InPlace && output->SameAsOriginal());
      reporter.Flush();
      for (const std::string& name : rewritten.LossyKeptNames) {
        streams.Err << "prevod: " << PrintableText(shownName) << file_texts::kKeptNameLossy
                    << PrintableText(name) << file_texts::kKeptNameLossyEnd;
      }
      reporter.Summary(rewritten.Counts, ending);
      return rewritten.Counts.AllGood() ? kExitAllConverted : kExitSomeNotConverted;
    } catch (...) {
      // The reporter is out of scope in the outer handler, so what it holds goes out here, ahead
      // of Fail's message.
      reporter.Flush();
      throw;
    }
  } catch (...) {
    // Fail is given no exception, so the call stays inside the handler, where the current one can
    // still be reached.
    return Fail(streams, shownName);
  }
}

}  // namespace

std::unique_ptr<OutputFile> OutputFor(const FileModeArguments& arguments, const std::string& path,
                                      const struct stat& original) {
  if (arguments.InPlace) {
    return OutputFile::InPlace(path, original, !arguments.NoBackup, arguments.Force);
  }
  // IsStandardInput only compares with "-", so it serves for standard output as well: "-o -" gives
  // the same nullptr as no -o.
  if (arguments.OutputGiven && !IsStandardInput(arguments.OutputFile)) {
    return OutputFile::NewFile(arguments.OutputFile, arguments.Force);
  }
  return nullptr;
}

std::string FinishOutput(std::unique_ptr<OutputFile>& output, bool inPlaceUnchanged) {
  if (!output) return "\n";
  if (inPlaceUnchanged) {
    output.reset();  // the temporary file goes; the file and no backup stay
    return std::string(file_texts::kUnchanged);
  }
  output->Commit();
  // Only an in-place rewrite with a backup has a name here; --no-backup and -o leave it empty.
  if (output->ShownBackup().empty()) return "\n";
  return std::string(file_texts::kBackupKept) + PrintableText(output->ShownBackup()) + "\n";
}

// With "--csv a.csv b.csv" the option takes a.csv alone and b.csv is left as an operand, which
// FilesUsageError refuses. TakeAll keeps the values of repeated options instead of rejecting the
// repeat.
CLI::Option* OnceForEach(CLI::Option* option) {
  return option->expected(1)->allow_extra_args(false)->multi_option_policy(
      CLI::MultiOptionPolicy::TakeAll);
}

// CLI11 stores into these fields by reference while it parses, so arguments must outlive the
// parse.
void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments) {
  OnceForEach(app.add_option("--csv", arguments.CsvFiles, std::string(file_texts::kCsvHelp)))
      ->type_name(std::string(Translate(N_("FILE"))));
  OnceForEach(app.add_option("--vcard", arguments.VcardFiles, std::string(file_texts::kVcardHelp)))
      ->type_name(std::string(Translate(N_("FILE"))));
  OnceForEach(app.add_option("--column", arguments.Columns, std::string(file_texts::kColumnHelp)))
      ->type_name(std::string(Translate(N_("NAME|NUMBER"))));
  app.add_option("--delimiter", arguments.Delimiter, std::string(file_texts::kDelimiterHelp))
      ->type_name(std::string(Translate(N_("D"))));
  app.add_flag("--no-header", arguments.NoHeader, std::string(file_texts::kNoHeaderHelp));
  OnceForEach(app.add_option("--keep-original", arguments.KeepOriginal,
                             std::string(file_texts::kKeepOriginalHelp)))
      ->type_name(std::string(Translate(N_("NAME"))));
  app.add_option("--encoding", arguments.Encoding, std::string(file_texts::kEncodingHelp))
      ->type_name(std::string(Translate(N_("E"))));
  // An empty OutputFile could mean no -o or an empty name; the callback records that the option
  // was there.
  app.add_option("-o,--output", arguments.OutputFile, std::string(file_texts::kOutputHelp))
      ->type_name(std::string(Translate(N_("OUT"))))
      ->each([&arguments](const std::string&) { arguments.OutputGiven = true; });
  app.add_flag("--force", arguments.Force, std::string(file_texts::kForceHelp));
  app.add_flag("--in-place", arguments.InPlace, std::string(file_texts::kInPlaceHelp));
  app.add_flag("--no-backup", arguments.NoBackup, std::string(file_texts::kNoBackupHelp));
}

bool TakesFiles(const Options& options) {
  return AnyFileOption(options.Files);
}

// The first fault found is the one told, and later checks lean on earlier ones: past the test for
// both modes, exactly one list has files.
std::string FilesUsageError(const Options& options) {
  const FileModeArguments& arguments = options.Files;
  const bool csv = !arguments.CsvFiles.empty();
  const bool vcard = !arguments.VcardFiles.empty();
  const bool anyCsvOption = !arguments.Columns.empty() || !arguments.Delimiter.empty() ||
                            arguments.NoHeader || !arguments.KeepOriginal.empty();
  if (!csv && !vcard) {
    if (anyCsvOption) return std::string(file_texts::kCsvOnly);
    if (arguments.OutputGiven || arguments.Force || arguments.InPlace || arguments.NoBackup) {
      return std::string(file_texts::kOutputWithoutFile);
    }
    // TakesFiles was true and every other option is ruled out by now, so --encoding is what
    // remains.
    return std::string(file_texts::kEncodingWithoutFile);
  }
  if (csv && vcard) return std::string(file_texts::kBothModes);
  if (!options.Operands.empty() || !options.Inputs.empty() || options.Table) {
    return std::string(file_texts::kFilesAndOperands);
  }
  if (options.Json) return std::string(file_texts::kJsonForFiles);
  if (!csv && anyCsvOption) return std::string(file_texts::kCsvOnly);
  // The counts are compared only when both are given: 3 columns with 2 names is refused, while
  // names without --column pass, since the columns are then not known yet.
  if (!arguments.KeepOriginal.empty() && !arguments.Columns.empty() &&
      arguments.KeepOriginal.size() != arguments.Columns.size()) {
    return std::string(file_texts::kKeepOriginalCount);
  }
  if (!arguments.Delimiter.empty() && !batch::ReadDelimiterName(arguments.Delimiter)) {
    return std::string(file_texts::kBadDelimiter);
  }
  if (!batch::ReadEncodingChoice(arguments.Encoding)) return std::string(file_texts::kBadEncoding);
  if (arguments.OutputGiven && arguments.OutputFile.empty()) {
    return std::string(file_texts::kOutputEmpty);
  }
  if (arguments.OutputGiven && arguments.InPlace) {
    return std::string(file_texts::kOutputAndInPlace);
  }
  if (arguments.NoBackup && !arguments.InPlace) {
    return std::string(file_texts::kNoBackupWithoutInPlace);
  }
  if (arguments.Force && !arguments.InPlace && !arguments.OutputGiven) {
    return std::string(file_texts::kForceWithoutOutput);
  }
  const std::vector<std::string>& files = FilesOf(arguments);
  if (arguments.InPlace && std::any_of(files.begin(), files.end(), IsStandardInput)) {
    return std::string(file_texts::kStandardInputInPlace);
  }
  // Without --in-place there is one destination, which cannot hold several rewritten files apart.
  if (files.size() > 1 && !arguments.InPlace) return std::string(file_texts::kSeveralFiles);
  return {};
}

// Each file on its own; the worst status of them.
int RunFiles(const Options& options, const Streams& streams) {
  int status = kExitAllConverted;
  for (const std::string& path : FilesOf(options.Files)) {
    // std::max relies on worse statuses being larger numbers: files ending in 0, 2 and 1 give 2.
    status =
        std::max(status, RunFile(options.Files, options.Format(), options.Read(), path, streams));
  }
  return status;
}

}  // namespace prevod
