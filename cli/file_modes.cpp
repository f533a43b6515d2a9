#include "cli/file_modes.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "batch/csv_rewriter.h"
#include "batch/utf16.h"
#include "batch/vcard_rewriter.h"
#include "cli/failure.h"
#include "cli/fd_stream.h"
#include "cli/file_mode_texts.h"
#include "cli/messages.h"
#include "cli/modes.h"
#include "cli/name_folding.h"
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

  // "prevod: book.vcf: 7 numbers: 4 converted, ..., 0 empty", then ending
  // (what became of the file, and the newline).
  void Summary(const batch::LineCounts& counts, std::string_view ending) {
    report_.Flush();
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

// What --encoding says.
enum class EncodingChoice : std::uint8_t { Judged, Utf8, Windows1250, Utf16 };

std::optional<EncodingChoice> ReadEncoding(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty()) return EncodingChoice::Judged;
  if (lower == "utf-8" || lower == "utf8") return EncodingChoice::Utf8;
  if (lower == "windows-1250" || lower == "cp1250") return EncodingChoice::Windows1250;
  if (lower == "utf-16" || lower == "utf16") return EncodingChoice::Utf16;
  return std::nullopt;
}

bool AnyFileOption(const FileModeArguments& arguments) {
  return !arguments.CsvFiles.empty() || !arguments.VcardFiles.empty() ||
         !arguments.Columns.empty() || !arguments.Delimiter.empty() || arguments.NoHeader ||
         !arguments.KeepOriginal.empty() || !arguments.Encoding.empty() || arguments.OutputGiven ||
         arguments.Force || arguments.InPlace || arguments.NoBackup;
}

const std::vector<std::string>& FilesOf(const FileModeArguments& arguments) {
  return arguments.CsvFiles.empty() ? arguments.VcardFiles : arguments.CsvFiles;
}

// What a rewrite says besides its output.
struct Rewritten {
  batch::LineCounts Counts;
  std::vector<std::string> LossyKeptNames;
};

Rewritten Rewrite(const FileModeArguments& arguments, batch::Format format,
                  const renumbering::ReadOptions& read, std::optional<batch::TextEncoding> encoding,
                  batch::Source& source, batch::Sink& sink, FileReporter& reporter) {
  if (!arguments.CsvFiles.empty()) {
    batch::CsvOptions options;
    options.Columns = arguments.Columns;
    options.Delimiter = ReadDelimiter(arguments.Delimiter);  // none when not given
    options.Header = !arguments.NoHeader;
    options.KeepOriginal = arguments.KeepOriginal;
    options.Format = format;
    options.Read = read;
    options.Encoding = encoding;
    options.FoldName = FoldName;
    batch::CsvResult result = batch::RewriteCsv(source, sink, options, reporter);
    return {result.Counts, std::move(result.LossyKeptNames)};
  }
  batch::VcardOptions options{
      .Format = format, .Read = read, .Encoding = encoding, .RequireCard = true};
  return {batch::RewriteVcard(source, sink, options, reporter).Counts, {}};
}

// The first two bytes of a source (fewer at its end): a UTF-16 byte-order
// mark or not.
std::string FirstTwoBytes(batch::Source& source) {
  std::string bytes(2, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t read = source.Read(bytes.data() + got, bytes.size() - got);
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return bytes;
}

// One file read, rewritten and reported on its own; its exit status.
int RunFile(const FileModeArguments& arguments, batch::Format format,
            const renumbering::ReadOptions& read, const std::string& path, const Streams& streams) {
  const std::string shownName =
      IsStandardInput(path) ? std::string(messages::kStandardInput) : path;
  try {
    Input input(path, streams.In);
    const EncodingChoice choice = ReadEncoding(arguments.Encoding).value_or(EncodingChoice::Judged);
    const std::string first = FirstTwoBytes(input.Source());
    std::optional<batch::ByteOrder> utf16;
    if (choice == EncodingChoice::Utf16) {
      utf16 = batch::Utf16ByteOrderMark(first).value_or(batch::ByteOrder::LittleEndian);
    } else if (choice == EncodingChoice::Judged) {
      utf16 = batch::Utf16ByteOrderMark(first);
    }
    std::optional<batch::TextEncoding> encoding;
    if (choice == EncodingChoice::Utf8 || utf16) encoding = batch::TextEncoding::Utf8;
    if (choice == EncodingChoice::Windows1250) encoding = batch::TextEncoding::Windows1250;
    batch::PrefixedSource plain(first, input.Source());
    std::unique_ptr<batch::Utf16Source> decoded;
    if (utf16) decoded = std::make_unique<batch::Utf16Source>(input.Source(), *utf16, first);
    batch::Source& source = decoded ? static_cast<batch::Source&>(*decoded) : plain;

    // Progress in percent of the file only where bytes read are bytes of it.
    FileReporter reporter(streams, shownName, utf16 ? 0 : input.Size());
    try {
      std::unique_ptr<OutputFile> output;
      if (arguments.InPlace) {
        output = OutputFile::InPlace(path, input.Status(), !arguments.NoBackup, arguments.Force);
      } else if (arguments.OutputGiven && !IsStandardInput(arguments.OutputFile)) {
        output = OutputFile::NewFile(arguments.OutputFile, arguments.Force);
      }
      std::unique_ptr<BufferedSink> standardOutput;
      if (!output) standardOutput = std::make_unique<BufferedSink>(streams.Out);
      batch::Sink& bytesOut = output ? output->Sink() : *standardOutput;
      std::unique_ptr<batch::Utf16Sink> encoded;
      if (utf16) encoded = std::make_unique<batch::Utf16Sink>(bytesOut, *utf16);
      batch::Sink& sink = encoded ? static_cast<batch::Sink&>(*encoded) : bytesOut;
      const auto finish = [&] {
        if (encoded) encoded->Finish();
        if (standardOutput) standardOutput->Flush();
      };
      Rewritten rewritten;
      try {
        rewritten = Rewrite(arguments, format, read, encoding, source, sink, reporter);
      } catch (const batch::InputFailed&) {
        // What was converted before the input failed is not lost.
        if (!output) finish();
        throw;
      }
      finish();
      std::string ending = "\n";
      if (output && arguments.InPlace && output->SameAsOriginal()) {
        output.reset();  // the temporary file goes; the file and no backup stay
        ending = std::string(file_texts::kUnchanged);
      } else if (output) {
        output->Commit();
        if (!output->ShownBackup().empty()) {
          ending =
              std::string(file_texts::kBackupKept) + PrintableText(output->ShownBackup()) + "\n";
        }
      }
      reporter.Flush();
      for (const std::string& name : rewritten.LossyKeptNames) {
        streams.Err << "prevod: " << PrintableText(shownName) << file_texts::kKeptNameLossy
                    << PrintableText(name) << file_texts::kKeptNameLossyEnd;
      }
      reporter.Summary(rewritten.Counts, ending);
      return rewritten.Counts.AllGood() ? kExitAllConverted : kExitSomeNotConverted;
    } catch (...) {
      reporter.Flush();
      throw;
    }
  } catch (...) {
    return Fail(streams, shownName);
  }
}

}  // namespace

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments) {
  // One file a flag, as --input: an operand after a file is no file.
  app.add_option("--csv", arguments.CsvFiles, std::string(file_texts::kCsvHelp))
      ->type_name(std::string(Translate(N_("FILE"))))
      ->allow_extra_args(false);
  app.add_option("--vcard", arguments.VcardFiles, std::string(file_texts::kVcardHelp))
      ->type_name(std::string(Translate(N_("FILE"))))
      ->allow_extra_args(false);
  app.add_option("--column", arguments.Columns, std::string(file_texts::kColumnHelp))
      ->type_name(std::string(Translate(N_("NAME|NUMBER"))))
      ->allow_extra_args(false);
  app.add_option("--delimiter", arguments.Delimiter, std::string(file_texts::kDelimiterHelp))
      ->type_name(std::string(Translate(N_("D"))));
  app.add_flag("--no-header", arguments.NoHeader, std::string(file_texts::kNoHeaderHelp));
  app.add_option("--keep-original", arguments.KeepOriginal,
                 std::string(file_texts::kKeepOriginalHelp))
      ->type_name(std::string(Translate(N_("NAME"))))
      ->allow_extra_args(false);
  app.add_option("--encoding", arguments.Encoding, std::string(file_texts::kEncodingHelp))
      ->type_name(std::string(Translate(N_("E"))));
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
    return std::string(file_texts::kEncodingWithoutFile);
  }
  if (csv && vcard) return std::string(file_texts::kBothModes);
  if (!options.Operands.empty() || !options.Inputs.empty() || options.Table) {
    return std::string(file_texts::kFilesAndOperands);
  }
  if (options.Json) return std::string(file_texts::kJsonForFiles);
  if (csv && arguments.Columns.empty()) return std::string(file_texts::kColumnNeeded);
  if (!csv && anyCsvOption) return std::string(file_texts::kCsvOnly);
  if (!arguments.KeepOriginal.empty() &&
      arguments.KeepOriginal.size() != arguments.Columns.size()) {
    return std::string(file_texts::kKeepOriginalCount);
  }
  if (!arguments.Delimiter.empty() && !ReadDelimiter(arguments.Delimiter)) {
    return std::string(file_texts::kBadDelimiter);
  }
  if (!ReadEncoding(arguments.Encoding)) return std::string(file_texts::kBadEncoding);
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
  if (files.size() > 1 && !arguments.InPlace) return std::string(file_texts::kSeveralFiles);
  return {};
}

// Each file on its own; the worst status of them.
int RunFiles(const Options& options, const Streams& streams) {
  int status = kExitAllConverted;
  for (const std::string& path : FilesOf(options.Files)) {
    status =
        std::max(status, RunFile(options.Files, options.Format(), options.Read(), path, streams));
  }
  return status;
}

}  // namespace prevod
