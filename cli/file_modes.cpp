#include "file_modes.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "csv_rewriter.h"
#include "fd_stream.h"
#include "file_mode_texts.h"
#include "messages.h"
#include "modes.h"
#include "output_file.h"
#include "terminal_report.h"
#include "vcard_rewriter.h"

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
    std::uint64_t values = counts.blank;
    for (const std::uint64_t count : counts.byOutcome) values += count;
    report_.streams().err << SummaryLine(name_ + ": ", values, file_texts::kValue,
                                         file_texts::kValues, counts, file_texts::kEmpty)
                          << std::flush;
  }

  void Flush() { report_.Flush(); }

 private:
  std::uint64_t size_;
};

bool AnyFileOption(const FileModeArguments& arguments) {
  return !arguments.csvFile.empty() || !arguments.vcardFile.empty() || !arguments.column.empty() ||
         !arguments.delimiter.empty() || arguments.noHeader || arguments.keepOriginalGiven ||
         !arguments.outputFile.empty() || arguments.force || arguments.inPlace ||
         arguments.noBackup;
}

batch::LineCounts Rewrite(const FileModeArguments& arguments, batch::Format format,
                          batch::Source& source, batch::Sink& sink, FileReporter& reporter) {
  if (!arguments.csvFile.empty()) {
    batch::CsvOptions options;
    options.column = arguments.column;
    options.delimiter = ReadDelimiter(arguments.delimiter);  // none when not given
    options.header = !arguments.noHeader;
    if (arguments.keepOriginalGiven) options.keepOriginal = arguments.keepOriginal;
    options.format = format;
    return batch::RewriteCsv(source, sink, options, reporter).counts;
  }
  return batch::RewriteVcard(source, sink, batch::VcardOptions{.format = format}, reporter).counts;
}

}  // namespace

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments) {
  app.add_option("--csv", arguments.csvFile, std::string(file_texts::kCsvHelp))->type_name("FILE");
  app.add_option("--vcard", arguments.vcardFile, std::string(file_texts::kVcardHelp))
      ->type_name("FILE");
  app.add_option("--column", arguments.column, std::string(file_texts::kColumnHelp))
      ->type_name("NAME|NUMBER");
  app.add_option("--delimiter", arguments.delimiter, std::string(file_texts::kDelimiterHelp))
      ->type_name("D");
  app.add_flag("--no-header", arguments.noHeader, std::string(file_texts::kNoHeaderHelp));
  app.add_option("--keep-original", arguments.keepOriginal,
                 std::string(file_texts::kKeepOriginalHelp))
      ->type_name("NAME")
      ->each([&arguments](const std::string&) { arguments.keepOriginalGiven = true; });
  app.add_option("-o,--output", arguments.outputFile, std::string(file_texts::kOutputHelp))
      ->type_name("OUT");
  app.add_flag("--force", arguments.force, std::string(file_texts::kForceHelp));
  app.add_flag("--in-place", arguments.inPlace, std::string(file_texts::kInPlaceHelp));
  app.add_flag("--no-backup", arguments.noBackup, std::string(file_texts::kNoBackupHelp));
  app.footer(app.get_footer() + "\n\n" + std::string(file_texts::kFileModesFooter));
}

bool TakesFiles(const Options& options) {
  return AnyFileOption(options.files);
}

std::string FilesUsageError(const Options& options) {
  const FileModeArguments& arguments = options.files;
  const bool csv = !arguments.csvFile.empty();
  const bool vcard = !arguments.vcardFile.empty();
  const bool anyCsvOption = !arguments.column.empty() || !arguments.delimiter.empty() ||
                            arguments.noHeader || arguments.keepOriginalGiven;
  if (!csv && !vcard) {
    return std::string(anyCsvOption ? file_texts::kCsvOnly : file_texts::kOutputWithoutFile);
  }
  if (csv && vcard) return std::string(file_texts::kBothModes);
  if (!options.operands.empty() || !options.inputs.empty() || options.table) {
    return std::string(file_texts::kFilesAndOperands);
  }
  if (options.json) return std::string(file_texts::kJsonForFiles);
  if (csv && arguments.column.empty()) return std::string(file_texts::kColumnNeeded);
  if (!csv && anyCsvOption) return std::string(file_texts::kCsvOnly);
  if (!arguments.delimiter.empty() && !ReadDelimiter(arguments.delimiter)) {
    return std::string(file_texts::kBadDelimiter);
  }
  if (!arguments.outputFile.empty() && arguments.inPlace) {
    return std::string(file_texts::kOutputAndInPlace);
  }
  if (arguments.noBackup && !arguments.inPlace) {
    return std::string(file_texts::kNoBackupWithoutInPlace);
  }
  if (arguments.force && !arguments.inPlace && arguments.outputFile.empty()) {
    return std::string(file_texts::kForceWithoutOutput);
  }
  if (arguments.inPlace && IsStandardInput(csv ? arguments.csvFile : arguments.vcardFile)) {
    return std::string(file_texts::kStandardInputInPlace);
  }
  return {};
}

int RunFiles(const Options& options, const Streams& streams) {
  const FileModeArguments& arguments = options.files;
  const batch::Format format = options.Format();
  const std::string& path = arguments.csvFile.empty() ? arguments.vcardFile : arguments.csvFile;
  const bool standardInput = IsStandardInput(path);
  const std::string shownName = standardInput ? std::string(messages::kStandardInput) : path;
  std::optional<FileReporter> reporter;
  try {
    std::optional<FileSource> file;
    if (!standardInput) file.emplace(path);
    batch::Source& source = file ? static_cast<batch::Source&>(*file) : streams.in;
    reporter.emplace(streams, shownName, file ? file->Size() : 0);
    std::unique_ptr<OutputFile> output;
    if (arguments.inPlace) {
      output = OutputFile::InPlace(path, file->Status(), !arguments.noBackup, arguments.force);
    } else if (!arguments.outputFile.empty()) {
      output = OutputFile::NewFile(arguments.outputFile, arguments.force);
    }
    batch::LineCounts counts;
    if (output) {
      counts = Rewrite(arguments, format, source, output->Sink(), *reporter);
      output->Commit();
    } else {
      BufferedSink sink(streams.out);
      try {
        counts = Rewrite(arguments, format, source, sink, *reporter);
      } catch (const OutputError&) {
        throw;
      } catch (...) {
        // What was converted before the input failed is not lost.
        sink.Flush();
        throw;
      }
      sink.Flush();
    }
    reporter->Summary(counts);
    return counts.AllGood() ? kExitAllConverted : kExitSomeNotConverted;
  } catch (const FileError& error) {
    if (reporter) reporter->Flush();
    Complain(streams, PrintableText(error.what()));
  } catch (const OutputError& error) {
    if (reporter) reporter->Flush();
    Complain(streams, std::string(messages::kStandardOutput) + ": " + error.code().message());
  } catch (const std::system_error& error) {
    if (reporter) reporter->Flush();
    Complain(streams, PrintableText(shownName) + ": " + error.code().message());
  } catch (const batch::CsvSetupError& error) {
    Complain(streams, PrintableText(shownName) + ": " + error.what());
  }
  return kExitFailure;
}

}  // namespace prevod
