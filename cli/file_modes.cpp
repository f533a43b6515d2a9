#include "cli/file_modes.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "batch/csv_rewriter.h"
#include "batch/vcard_rewriter.h"
#include "cli/failure.h"
#include "cli/fd_stream.h"
#include "cli/file_mode_texts.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/output_file.h"
#include "cli/terminal_report.h"

namespace prevod {

namespace {

std::optional<char> ReadDelimiter(std::string_view text) {
  if (text == "," || text == "comma") return ',';
  if (text == ";" || text == "semicolon") return ';';
  if (text == "\t" || text == "\\t" || text == "tab") return '\t';
  return std::nullopt;
}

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
    if (size_ > 0)
      text += " (" + std::to_string(std::min<std::uint64_t>(100, bytesDone * 100 / size_)) + "%)";
    report_.ShowProgress(text);
  }

  // "prevod: book.vcf: 7 numbers: 4 converted, ..., 0 empty".
  void Summary(const batch::LineCounts& counts) {
    report_.Flush();
    std::uint64_t values = counts.Blank;
    for (const std::uint64_t count : counts.ByOutcome) values += count;
    report_.streams().Err << SummaryLine(name_ + ": ", values, file_texts::kValue,
                                         file_texts::kValues, counts, file_texts::kEmpty)
                          << std::flush;
  }

  void Flush() { report_.Flush(); }

 private:
  std::uint64_t size_;
};

bool AnyFileOption(const FileModeArguments& arguments) {
  return !arguments.CsvFile.empty() || !arguments.VcardFile.empty() || !arguments.Column.empty() ||
         !arguments.Delimiter.empty() || arguments.NoHeader || arguments.KeepOriginalGiven ||
         !arguments.OutputFile.empty() || arguments.Force || arguments.InPlace ||
         arguments.NoBackup;
}

batch::LineCounts Rewrite(const FileModeArguments& arguments, batch::Format format,
                          const renumbering::ReadOptions& read, batch::Source& source,
                          batch::Sink& sink, FileReporter& reporter) {
  if (!arguments.CsvFile.empty()) {
    batch::CsvOptions options;
    options.Column = arguments.Column;
    options.Delimiter = ReadDelimiter(arguments.Delimiter);  // none when not given
    options.Header = !arguments.NoHeader;
    if (arguments.KeepOriginalGiven) options.KeepOriginal = arguments.KeepOriginal;
    options.Format = format;
    options.Read = read;
    return batch::RewriteCsv(source, sink, options, reporter).Counts;
  }
  return batch::RewriteVcard(source, sink, batch::VcardOptions{.Format = format, .Read = read},
                             reporter)
      .Counts;
}

}  // namespace

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments) {
  app.add_option("--csv", arguments.CsvFile, std::string(file_texts::kCsvHelp))->type_name("FILE");
  app.add_option("--vcard", arguments.VcardFile, std::string(file_texts::kVcardHelp))
      ->type_name("FILE");
  app.add_option("--column", arguments.Column, std::string(file_texts::kColumnHelp))
      ->type_name("NAME|NUMBER");
  app.add_option("--delimiter", arguments.Delimiter, std::string(file_texts::kDelimiterHelp))
      ->type_name("D");
  app.add_flag("--no-header", arguments.NoHeader, std::string(file_texts::kNoHeaderHelp));
  app.add_option("--keep-original", arguments.KeepOriginal,
                 std::string(file_texts::kKeepOriginalHelp))
      ->type_name("NAME")
      ->each([&arguments](const std::string&) { arguments.KeepOriginalGiven = true; });
  app.add_option("-o,--output", arguments.OutputFile, std::string(file_texts::kOutputHelp))
      ->type_name("OUT");
  app.add_flag("--force", arguments.Force, std::string(file_texts::kForceHelp));
  app.add_flag("--in-place", arguments.InPlace, std::string(file_texts::kInPlaceHelp));
  app.add_flag("--no-backup", arguments.NoBackup, std::string(file_texts::kNoBackupHelp));
  app.footer(app.get_footer() + "\n\n" + std::string(file_texts::kFileModesFooter));
}

bool TakesFiles(const Options& options) {
  return AnyFileOption(options.Files);
}

std::string FilesUsageError(const Options& options) {
  const FileModeArguments& arguments = options.Files;
  const bool csv = !arguments.CsvFile.empty();
  const bool vcard = !arguments.VcardFile.empty();
  const bool anyCsvOption = !arguments.Column.empty() || !arguments.Delimiter.empty() ||
                            arguments.NoHeader || arguments.KeepOriginalGiven;
  if (!csv && !vcard) {
    return std::string(anyCsvOption ? file_texts::kCsvOnly : file_texts::kOutputWithoutFile);
  }
  if (csv && vcard) return std::string(file_texts::kBothModes);
  if (!options.Operands.empty() || !options.Inputs.empty() || options.Table) {
    return std::string(file_texts::kFilesAndOperands);
  }
  if (options.Json) return std::string(file_texts::kJsonForFiles);
  if (csv && arguments.Column.empty()) return std::string(file_texts::kColumnNeeded);
  if (!csv && anyCsvOption) return std::string(file_texts::kCsvOnly);
  if (!arguments.Delimiter.empty() && !ReadDelimiter(arguments.Delimiter)) {
    return std::string(file_texts::kBadDelimiter);
  }
  if (!arguments.OutputFile.empty() && arguments.InPlace) {
    return std::string(file_texts::kOutputAndInPlace);
  }
  if (arguments.NoBackup && !arguments.InPlace) {
    return std::string(file_texts::kNoBackupWithoutInPlace);
  }
  if (arguments.Force && !arguments.InPlace && arguments.OutputFile.empty()) {
    return std::string(file_texts::kForceWithoutOutput);
  }
  if (arguments.InPlace && IsStandardInput(csv ? arguments.CsvFile : arguments.VcardFile)) {
    return std::string(file_texts::kStandardInputInPlace);
  }
  return {};
}

int RunFiles(const Options& options, const Streams& streams) {
  const FileModeArguments& arguments = options.Files;
  const batch::Format format = options.Format();
  const std::string& path = arguments.CsvFile.empty() ? arguments.VcardFile : arguments.CsvFile;
  const std::string shownName =
      IsStandardInput(path) ? std::string(messages::kStandardInput) : path;
  try {
    Input input(path, streams.In);
    FileReporter reporter(streams, shownName, input.Size());
    try {
      std::unique_ptr<OutputFile> output;
      if (arguments.InPlace) {
        output = OutputFile::InPlace(path, input.Status(), !arguments.NoBackup, arguments.Force);
      } else if (!arguments.OutputFile.empty()) {
        output = OutputFile::NewFile(arguments.OutputFile, arguments.Force);
      }
      batch::LineCounts counts;
      if (output) {
        counts = Rewrite(arguments, format, options.Read(), input.Source(), output->Sink(), reporter);
        output->Commit();
      } else {
        BufferedSink sink(streams.Out);
        try {
          counts = Rewrite(arguments, format, options.Read(), input.Source(), sink, reporter);
        } catch (const batch::InputFailed&) {
          // What was converted before the input failed is not lost.
          sink.Flush();
          throw;
        }
        sink.Flush();
      }
      reporter.Summary(counts);
      return counts.AllGood() ? kExitAllConverted : kExitSomeNotConverted;
    } catch (...) {
      reporter.Flush();
      throw;
    }
  } catch (...) {
    return Fail(streams, shownName);
  }
}

}  // namespace prevod
