// Diagnostics of the CSV and vCard rewriters: a line's diagnostic and where
// in the record the value was (the column, the property).
#pragma once

#include <string_view>

#include "line_rewriter.h"

namespace batch {

class FieldReporter : public Reporter {
 public:
  virtual void DiagnoseField(const Diagnostic& diagnostic, std::string_view where) = 0;
  void Diagnose(const Diagnostic& diagnostic) override { DiagnoseField(diagnostic, {}); }
};

}  // namespace batch
