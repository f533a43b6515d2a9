// The CSV and vCard rewriters run in memory for their tests, with their
// diagnostics collected as "LINE WHERE: REASON: TEXT".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "line_rewriter.h"
#include "stream.h"

namespace batch::testing_support {

struct CollectedDiagnostics : Reporter {
  std::vector<std::string> lines;
  void Diagnose(const Diagnostic& d) override {
    lines.push_back(std::to_string(d.line) + " " + std::string(d.where) + ": " +
                    std::string(d.reason) + ": " + std::string(d.text));
  }
};

template <class Result>
struct Rewritten {
  std::string out;
  Result result;
  std::vector<std::string> diagnostics;
};

// One run of rewrite over in, read in pieces of at most piece bytes.
template <class Result, class Options>
Rewritten<Result> RewriteInMemory(Result (*rewrite)(Source&, Sink&, const Options&, Reporter&),
                                  std::string_view in, const Options& options, std::size_t piece) {
  StringSource source(in, piece);
  StringSink sink;
  CollectedDiagnostics reporter;
  Rewritten<Result> run;
  run.result = rewrite(source, sink, options, reporter);
  run.out = sink.Bytes();
  run.diagnostics = reporter.lines;
  return run;
}

}  // namespace batch::testing_support
