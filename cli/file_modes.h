// prevod --csv FILE... and prevod --vcard FILE...: their options. The mode
// itself (TakesFiles, FilesUsageError, RunFiles) is a row of modes.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct stat;

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace prevod {

struct FileModeArguments {
  std::vector<std::string> CsvFiles;
  std::vector<std::string> VcardFiles;
  std::vector<std::string> XlsxFiles;  // --xlsx
  std::vector<std::string> OdsFiles;   // --ods
  std::vector<std::string> Sheets;     // each --sheet, in order
  std::vector<std::string> Columns;    // each --column, in order
  std::string Delimiter;
  bool NoHeader = false;
  std::vector<std::string> KeepOriginal;  // each --keep-original, in order
  std::string Encoding;
  std::string OutputFile;
  bool OutputGiven = false;  // -o, even with an empty name
  bool Force = false;
  bool InPlace = false;
  bool NoBackup = false;
};

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments);
// --xlsx, --ods and --sheet (cli/workbook_mode.cpp).
void AddWorkbookOptions(CLI::App& app, FileModeArguments& arguments);

class OutputFile;

// Where one file's rewrite goes: the file itself (--in-place), -o's file, or
// nullptr for standard output.
std::unique_ptr<OutputFile> OutputFor(const FileModeArguments& arguments, const std::string& path,
                                      const struct stat& original);
// Ends one file's output and gives its summary's ending: an in-place file the
// rewrite left as it was keeps neither a new copy nor a backup.
std::string FinishOutput(std::unique_ptr<OutputFile>& output, bool inPlaceUnchanged);

// An option given once for each of its values ("--csv a.csv --csv b.csv"),
// shown so in the help: one value a time, an operand after it no value.
CLI::Option* OnceForEach(CLI::Option* option);

}  // namespace prevod
