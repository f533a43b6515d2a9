// What the fuzz targets of the CSV and vCard rewriters check beyond
// sanitizer findings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/line_rewriter.h"
#include "batch/stream.h"
#include "fuzz/require.h"

namespace fuzzing {

struct Quiet : batch::Reporter {
  void Diagnose(const batch::Diagnostic& diagnostic) override {
    Require(diagnostic.Line >= 1);
    Require(diagnostic.Text.size() <= batch::kMaxQuotedBytes);
  }
};

// Quiet's checks, and each diagnostic kept as "LINE REASON: TEXT".
struct Collected : Quiet {
  std::vector<std::string> Lines;
  void Diagnose(const batch::Diagnostic& diagnostic) override {
    Quiet::Diagnose(diagnostic);
    Lines.push_back(std::to_string(diagnostic.Line) + " " + std::string(diagnostic.Reason) + ": " +
                    std::string(diagnostic.Text));
  }
};

// The input's first byte chooses the options and the size of the reads;
// the rest is the file.
struct FuzzInput {
  unsigned char Choice = 0;
  std::string_view File;
};

inline FuzzInput Split(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  return {data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace fuzzing
