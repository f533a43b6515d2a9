// prevod --csv FILE... and prevod --vcard FILE...: their options. The mode
// itself (TakesFiles, FilesUsageError, RunFiles) is a row of modes.h.
#pragma once

#include <string>
#include <vector>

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

// An option given once for each of its values ("--csv a.csv --csv b.csv"),
// shown so in the help: one value a time, an operand after it no value.
CLI::Option* OnceForEach(CLI::Option* option);

}  // namespace prevod
