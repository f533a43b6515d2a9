// Diagnostics of the CSV and vCard rewriters: a line's diagnostic and where
// in the record the value was (the column, the property).
#pragma once

#include <string>
#include <string_view>

#include "line_rewriter.h"

namespace batch {

class FieldReporter : public Reporter {
 public:
  virtual void DiagnoseField(const Diagnostic& diagnostic, std::string_view where) = 0;
  void Diagnose(const Diagnostic& diagnostic) override { DiagnoseField(diagnostic, {}); }
  // As Format for lines: where FormatsOnWorkers, the CSV rewriter's worker
  // threads have their diagnostics turned into text there, at once and in
  // any order, and hand the texts to WriteFormatted in line order.
  virtual void FormatField(const Diagnostic& /*diagnostic*/, std::string_view /*where*/,
                           std::string& /*out*/) const {}
};

}  // namespace batch
