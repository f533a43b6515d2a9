// A broken promise is a finding: abort, so that libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace fuzzing {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzzing
