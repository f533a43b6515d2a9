#include "file_modes.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "csv_rewriter.h"
#include "file_mode_texts.h"
#include "output_file.h"
#include "prevod.h"
#include "vcard_rewriter.h"

namespace prevod {

namespace {

using renumbering::Outcome;

// Smaller files go by too quickly for a progress line to help.
constexpr std::uint64_t kProgressFromBytes = 64ull << 20;

std::optional<char> ReadDelimiter(std::string_view text) {
  if (text == "," || text == "comma") return ',';
  if (text == ";" || text == "semicolon") return ';';
  if (text == "\t" || text == "\\t" || text == "tab") return '\t';
  return std::nullopt;
}

// Diagnostics, progress and the summary of one file on standard error.
class FileReporter : public batch::Reporter {
 public:
  FileReporter(std::ostream& err, std::string name, std::uint64_t size, bool progress)
      : err_(err),
        name_(std::move(name)),
        size_(size),
        progress_(progress && size >= kProgressFromBytes) {}

  void Diagnose(const batch::Diagnostic& diagnostic) override {
    ClearProgress();
    err_ << "prevod: " << name_ << ":" << diagnostic.line << ": " << PrintableText(diagnostic.where)
         << ": " << diagnostic.reason << ": \"" << PrintableText(diagnostic.text)
         << (diagnostic.truncated ? "..." : "") << "\"\n";
  }

  void Progress(std::uint64_t bytesDone) override {
    if (!progress_ || size_ == 0) return;
    const std::uint64_t percent = std::min<std::uint64_t>(100, bytesDone * 100 / size_);
    if (shown_ && percent == percent_) return;
    percent_ = percent;
    shown_ = true;
    err_ << "\rprevod: " << name_ << ": " << percent << "%" << std::flush;
  }

  void Summary(const batch::LineCounts& counts, std::string_view emptyName) {
    ClearProgress();
    err_ << "prevod: " << name_ << ": " << counts[Outcome::Converted] << " converted, "
         << counts[Outcome::AlreadyNew] << " already new, " << counts[Outcome::Mobile]
         << " mobile, " << counts[Outcome::Unknown] << " unknown, " << counts[Outcome::Unreadable]
         << " unreadable, " << counts.blank << " " << emptyName << "\n";
  }

 private:
  void ClearProgress() {
    if (!shown_) return;
    err_ << "\r" << std::string(name_.size() + 16, ' ') << "\r";
    shown_ = false;
  }

  std::ostream& err_;
  std::string name_;
  std::uint64_t size_;
  bool progress_;
  bool shown_ = false;
  std::uint64_t percent_ = 0;
};

// Standard output: the descriptor itself for the program, the stream in tests.
class StreamSink : public batch::Sink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  void Write(std::string_view bytes) override {
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) throw FileError(std::string(file_texts::kStandardOutput) + ": write failed");
  }

 private:
  std::ostream& out_;
};

batch::LineCounts Rewrite(const FileModeArguments& arguments, batch::Format format,
                          batch::Source& source, batch::Sink& sink, FileReporter& reporter) {
  if (!arguments.csvFile.empty()) {
    batch::CsvOptions options;
    options.column = arguments.column;
    options.delimiter =
        arguments.delimiter.empty() ? std::nullopt : ReadDelimiter(arguments.delimiter);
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
}

bool FileModeChosen(const FileModeArguments& arguments) {
  return !arguments.csvFile.empty() || !arguments.vcardFile.empty();
}

std::string FileModeUsageError(const FileModeArguments& arguments) {
  const bool csv = !arguments.csvFile.empty();
  const bool anyCsvOption = !arguments.column.empty() || !arguments.delimiter.empty() ||
                            arguments.noHeader || arguments.keepOriginalGiven;
  const bool anyOutputOption =
      !arguments.outputFile.empty() || arguments.inPlace || arguments.noBackup || arguments.force;
  if (!FileModeChosen(arguments)) {
    return anyCsvOption      ? std::string(file_texts::kCsvOnly)
           : anyOutputOption ? std::string(file_texts::kForceWithoutOutput)
                             : std::string();
  }
  if (csv && !arguments.vcardFile.empty()) return std::string(file_texts::kBothModes);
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
  if (arguments.inPlace && (csv ? arguments.csvFile : arguments.vcardFile) == "-") {
    return std::string(file_texts::kStandardInputInPlace);
  }
  return {};
}

int RunFileMode(const FileModeArguments& arguments, batch::Format format, std::ostream& out,
                std::ostream& err) {
  const std::string& path = arguments.csvFile.empty() ? arguments.vcardFile : arguments.csvFile;
  try {
    FileSource source(path);
    const std::string shownName = path == "-" ? std::string(file_texts::kStandardInput) : path;
    FileReporter reporter(err, shownName, source.Size(), isatty(STDERR_FILENO) == 1);
    std::unique_ptr<OutputFile> output;
    if (arguments.inPlace) {
      output = OutputFile::InPlace(path, source.Status(), !arguments.noBackup, arguments.force);
    } else if (!arguments.outputFile.empty()) {
      output = OutputFile::NewFile(arguments.outputFile, arguments.force);
    }
    batch::LineCounts counts;
    if (output) {
      counts = Rewrite(arguments, format, source, output->Sink(), reporter);
      output->Commit();
    } else if (&out == &std::cout) {
      out.flush();
      FdSink sink(STDOUT_FILENO, std::string(file_texts::kStandardOutput));
      counts = Rewrite(arguments, format, source, sink, reporter);
      sink.Flush();
    } else {
      StreamSink sink(out);
      counts = Rewrite(arguments, format, source, sink, reporter);
    }
    reporter.Summary(counts, arguments.csvFile.empty() ? "empty" : "empty cells");
    return counts.AllGood() ? kExitKnownPrefix : kExitUnknownPrefix;
  } catch (const FileError& error) {
    err << "prevod: " << error.what() << "\n";
  } catch (const batch::CsvSetupError& error) {
    err << "prevod: " << path << ": " << error.what() << "\n";
  }
  return kExitUsage;
}

}  // namespace prevod
