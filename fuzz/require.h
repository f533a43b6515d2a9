// A broken promise is a finding: say which, and abort, so that libFuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// The caller's place comes from the compiler (std::source_location is not
// there for every compiler the fuzz preset may be).
inline void Require(bool condition, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at %s:%d\n", file, line);
  std::abort();
}

}  // namespace fuzzing
