// prevod --csv FILE and prevod --vcard FILE: their options. The mode itself
// (TakesFiles, FilesUsageError, RunFiles) is a row of modes.h.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace prevod {

struct FileModeArguments {
  std::string CsvFile;
  std::string VcardFile;
  std::string Column;
  std::string Delimiter;
  bool NoHeader = false;
  std::string KeepOriginal;
  bool KeepOriginalGiven = false;
  std::string OutputFile;
  bool Force = false;
  bool InPlace = false;
  bool NoBackup = false;
};

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments);

}  // namespace prevod
