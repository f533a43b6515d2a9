#include <unistd.h>

#include <iostream>

#include "cli/fd_stream.h"
#include "cli/prevod.h"

int main(int argc, char** argv) {
  prevod::FdSource in(STDIN_FILENO);
  prevod::FdSink out(STDOUT_FILENO);
  return prevod::Run(
      argc, argv,
      {.In = in, .Out = out, .Err = std::cerr, .ErrIsTerminal = isatty(STDERR_FILENO) == 1});
}
