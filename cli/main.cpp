#include <unistd.h>

#include <iostream>

#include "cli/fd_stream.h"
#include "cli/messages.h"
#include "cli/prevod.h"
#include "cli/translation.h"

int main(int argc, char** argv) {
  prevod::StartTranslation();
  prevod::FdSource in(STDIN_FILENO, std::string(prevod::messages::kStandardInput));
  // Standard input that is a file is read in place, as a named file is.
  in.MapRegularFile();
  prevod::FdSink out(STDOUT_FILENO, std::string(prevod::messages::kStandardOutput));
  return prevod::Run(
      argc, argv,
      {.In = in, .Out = out, .Err = std::cerr, .ErrIsTerminal = isatty(STDERR_FILENO) == 1});
}
