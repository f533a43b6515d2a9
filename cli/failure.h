// The one place where a failure becomes what prevod says and its exit status.
#pragma once

#include <string>
#include <string_view>

#include "cli/prevod.h"

namespace prevod {

// The failure being handled (call it in a catch block) as prevod tells it,
// without "prevod: ": "NAME: REASON", input the name of what was being read.
std::string FailureMessage(std::string_view input);

// Says the failure being handled on standard error; returns the exit status.
int Fail(const Streams& streams, std::string_view input);

}  // namespace prevod
