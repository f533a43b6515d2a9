// The CSV and vCard rewriters run in memory for their tests, with their
// diagnostics collected as "LINE WHERE: REASON: TEXT".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/line_rewriter.h"
#include "batch/stream.h"

namespace batch::testing_support {

struct CollectedDiagnostics : Reporter {
  std::vector<std::string> Lines;
  void Diagnose(const Diagnostic& d) override {
    Lines.push_back(std::to_string(d.Line) + " " + std::string(d.Where) + ": " +
                    std::string(d.Reason) + ": " + std::string(d.Text));
  }
};

template <class RewriteResult>
struct Rewritten {
  std::string Out;
  RewriteResult Result;
  std::vector<std::string> Diagnostics;
};

// One run of rewrite over in, read in pieces of at most piece bytes.
template <class Result, class Options>
Rewritten<Result> RewriteInMemory(Result (*rewrite)(Source&, Sink&, const Options&, Reporter&),
                                  std::string_view in, const Options& options, std::size_t piece) {
  StringSource source(in, piece);
  StringSink sink;
  CollectedDiagnostics reporter;
  Rewritten<Result> run;
  run.Result = rewrite(source, sink, options, reporter);
  run.Out = sink.Bytes();
  run.Diagnostics = reporter.Lines;
  return run;
}

}  // namespace batch::testing_support
