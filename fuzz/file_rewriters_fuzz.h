// What the fuzz targets of the CSV and vCard rewriters check beyond
// sanitizer findings.
#pragma once

#include <string>
#include <string_view>

#include "line_rewriter.h"
#include "require.h"
#include "stream.h"

namespace fuzzing {

struct Quiet : batch::Reporter {
  void Diagnose(const batch::Diagnostic& diagnostic) override {
    Require(diagnostic.line >= 1);
    Require(diagnostic.text.size() <= batch::kMaxQuotedBytes);
  }
};

// The input's first byte chooses the options and the size of the reads;
// the rest is the file.
struct FuzzInput {
  unsigned char choice = 0;
  std::string_view file;
};

inline FuzzInput Split(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return {data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace fuzzing
