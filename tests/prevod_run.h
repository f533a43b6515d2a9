// prevod run through prevod::Run with standard input, output and error in
// memory, for the tests of its modes.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "prevod.h"
#include "stream.h"

namespace prevod::testing_support {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result RunWith(std::vector<std::string> args, std::string_view input = {}) {
  args.insert(args.begin(), "prevod");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  batch::StringSource in(input);
  batch::StringSink out;
  std::ostringstream err;
  const int status =
      Run(static_cast<int>(argv.size()), argv.data(), Streams{.in = in, .out = out, .err = err});
  return {status, out.Bytes(), err.str()};
}

}  // namespace prevod::testing_support
