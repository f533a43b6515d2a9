#include <unistd.h>

#include <iostream>

#include "fd_stream.h"
#include "prevod.h"

int main(int argc, char** argv) {
  prevod::FdSource in(STDIN_FILENO);
  prevod::FdSink out(STDOUT_FILENO);
  return prevod::Run(
      argc, argv,
      {.in = in, .out = out, .err = std::cerr, .errIsTerminal = isatty(STDERR_FILENO) == 1});
}
