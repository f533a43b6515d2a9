// prevod --csv FILE and prevod --vcard FILE: the options, and the run over
// the rewriters of batch/ with the result on standard output, in a new file
// or in place.
#pragma once

#include <iosfwd>
#include <string>

#include "file_rewrite_io.h"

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
bool FileModeChosen(const FileModeArguments& arguments);
// Why the options of a file mode do not go together; empty when they do.
std::string FileModeUsageError(const FileModeArguments& arguments);

// Runs the chosen file mode and returns prevod's exit status: 0 when every
// number converted or was already new or mobile, 1 when some value was not
// converted (each reported on err), 2 when a file could not be read or
// written (nothing was replaced).
int RunFileMode(const FileModeArguments& arguments, batch::Format format, std::ostream& out,
                std::ostream& err);

}  // namespace prevod
