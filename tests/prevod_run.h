// prevod run through prevod::Run with standard input, output and error in
// memory, for the tests of its modes.
#pragma once

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "prevod.h"
#include "stream.h"

namespace prevod::testing_support {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline Result RunWith(std::vector<std::string> args, batch::Source& in) {
  args.insert(args.begin(), "prevod");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  batch::StringSink out;
  std::ostringstream err;
  const int status =
      Run(static_cast<int>(argv.size()), argv.data(), Streams{.in = in, .out = out, .err = err});
  return {status, out.Bytes(), err.str()};
}

inline Result RunWith(std::vector<std::string> args, std::string_view input = {}) {
  batch::StringSource in(input);
  return RunWith(std::move(args), in);
}

// Standard input that gives its bytes, then fails as a broken disk does.
class FailingInput : public batch::Source {
 public:
  explicit FailingInput(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (bytes_.empty()) throw std::system_error(EIO, std::generic_category());
    const std::size_t count = std::min(size, bytes_.size());
    bytes_.copy(buffer, count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
};

}  // namespace prevod::testing_support
