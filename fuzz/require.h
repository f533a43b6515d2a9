// A broken promise is a finding: say where, then abort, so that libFuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// The builtins give the caller's file and line (std::source_location is
// not there in every compiler the fuzz build uses).
inline void Require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at %s:%d\n", file, line);
  std::abort();
}

}  // namespace fuzzing
