#include "csv_rewriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace batch {
namespace {

struct Collected : Reporter {
  std::vector<std::string> lines;
  void Diagnose(const Diagnostic& d) override {
    lines.push_back(std::to_string(d.line) + " " + std::string(d.where) + ": " +
                    std::string(d.reason) + ": " + std::string(d.text));
  }
};

struct Rewritten {
  std::string out;
  CsvResult result;
  std::vector<std::string> diagnostics;
};

Rewritten Rewrite(std::string_view in, CsvOptions options,
                  std::size_t piece = std::string_view::npos) {
  StringSource source(in, piece);
  StringSink sink;
  Collected reporter;
  Rewritten run;
  run.result = RewriteCsv(source, sink, options, reporter);
  run.out = sink.Bytes();
  run.diagnostics = reporter.lines;
  return run;
}

CsvOptions Column(std::string name) {
  CsvOptions options;
  options.column = std::move(name);
  return options;
}

TEST(CsvRewriterTest, Smoke) {
  const Rewritten run = Rewrite("Meno;Telefón\r\nJán;0814 20001\r\n\"Eva; K.\";\"0814/20001\"\r\n",
                                Column("Telefón"));
  EXPECT_EQ(run.out, "Meno;Telefón\r\nJán;037 6320001\r\n\"Eva; K.\";\"037 6320001\"\r\n");
}

}  // namespace
}  // namespace batch
