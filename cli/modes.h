// prevod's modes. prevod.cpp parses the command line into Options and runs
// the first mode of kModes that takes it; a new mode is one more file and one
// more row there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/line_rewriter.h"
#include "cli/file_modes.h"
#include "cli/prevod.h"

namespace prevod {

struct Options {
  std::vector<std::string> Operands;
  std::vector<std::string> Inputs;  // --input, in order
  bool Json = false;
  bool E164 = false;
  bool Table = false;
  bool Text = false;               // --text: running text
  bool AmbiguousAsOld = false;     // --ambiguous-as-old
  bool AmbiguousAsMobile = false;  // --ambiguous-as-mobile
  bool RestoreZero = false;        // --restore-zero
  FileModeArguments Files;         // --csv, --vcard and their options

  batch::Format Format() const {
    return Json ? batch::Format::Json : E164 ? batch::Format::E164 : batch::Format::National;
  }
  renumbering::ReadOptions Read() const {
    return {.AmbiguousAsOld = AmbiguousAsOld,
            .RestoreZero = RestoreZero,
            .AmbiguousAsMobile = AmbiguousAsMobile};
  }
};

struct Mode {
  // Whether this mode takes the command line.
  bool (*Takes)(const Options& options);
  // A usage error of the combination given, empty if there is none.
  std::string (*UsageError)(const Options& options);
  int (*Run)(const Options& options, const Streams& streams);
};

// The modes, in the order they are asked.
extern const std::vector<Mode> kModes;

// Each mode's functions, in its own file.
bool TakesTable(const Options& options);
std::string TableUsageError(const Options& options);
int RunTable(const Options& options, const Streams& streams);

bool TakesPrefixLocal(const Options& options);
std::string PrefixLocalUsageError(const Options& options);
int RunPrefixLocal(const Options& options, const Streams& streams);

bool TakesNumber(const Options& options);
std::string NumberUsageError(const Options& options);
int RunNumber(const Options& options, const Streams& streams);

bool TakesText(const Options& options);
std::string TextUsageError(const Options& options);
int RunText(const Options& options, const Streams& streams);

bool TakesStream(const Options& options);
std::string StreamUsageError(const Options& options);
int RunStream(const Options& options, const Streams& streams);

bool TakesWorkbooks(const Options& options);
std::string WorkbooksUsageError(const Options& options);
int RunWorkbooks(const Options& options, const Streams& streams);

bool TakesFiles(const Options& options);
std::string FilesUsageError(const Options& options);
int RunFiles(const Options& options, const Streams& streams);

// Whether an input named on the command line is standard input: "-".
inline bool IsStandardInput(std::string_view name) {
  return name == "-";
}

// "prevod: " and the message, on standard error.
void Complain(const Streams& streams, std::string_view message);

}  // namespace prevod
