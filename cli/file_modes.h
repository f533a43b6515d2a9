// prevod --csv FILE and prevod --vcard FILE: their options. The mode itself
// (TakesFiles, FilesUsageError, RunFiles) is a row of modes.h.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace prevod {

struct FileModeArguments {
  std::string csvFile;
  std::string vcardFile;
  std::string column;
  std::string delimiter;
  bool noHeader = false;
  std::string keepOriginal;
  bool keepOriginalGiven = false;
  std::string outputFile;
  bool force = false;
  bool inPlace = false;
  bool noBackup = false;
};

void AddFileModeOptions(CLI::App& app, FileModeArguments& arguments);

}  // namespace prevod
