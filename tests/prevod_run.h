// prevod run through prevod::Run with standard input, output and error in
// memory, for the tests of its modes.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/stream.h"
#include "cli/prevod.h"
#include "tests/failing_source.h"

namespace prevod::testing_support {

struct Result {
  int Status;
  std::string Out;
  std::string Err;
};

inline Result RunWith(std::vector<std::string> args, batch::Source& in) {
  args.insert(args.begin(), "prevod");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  batch::StringSink out;
  std::ostringstream err;
  const int status =
      Run(static_cast<int>(argv.size()), argv.data(), Streams{.In = in, .Out = out, .Err = err});
  return {status, out.Bytes(), err.str()};
}

inline Result RunWith(std::vector<std::string> args, std::string_view input = {}) {
  batch::StringSource in(input);
  return RunWith(std::move(args), in);
}

// Standard input that gives its bytes, then fails as a broken disk does.
using FailingInput = batch::testing_support::FailingSource;

}  // namespace prevod::testing_support
