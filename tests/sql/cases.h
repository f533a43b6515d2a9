// The table of values every SQL test walks (cases.tsv), read once.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace sql_cases {

struct Case {
  std::string Value;
  std::optional<std::string> Prevod, E164, Outcome, Reason;
};

// A field of PostgreSQL's COPY text form, as far as the table needs it: \N
// is NULL, \t a tab, \\ a backslash.
inline std::optional<std::string> Field(const std::string& text) {
  if (text == "\\N") return std::nullopt;
  std::string field;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      field += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 't') {
      field += '\t';
    } else if (next == '\\') {
      field += '\\';
    } else {
      throw std::runtime_error("cases.tsv: unknown escape in " + text);
    }
  }
  return field;
}

inline std::vector<Case> Cases() {
  std::ifstream file(SQL_CASES_FILE);
  if (!file) throw std::runtime_error("cannot read " SQL_CASES_FILE);
  std::vector<Case> cases;
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with('#')) continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (line.ends_with('\t')) fields.emplace_back();
    if (fields.size() != 5) throw std::runtime_error("cases.tsv: not five fields: " + line);
    cases.push_back({*Field(fields[0]), Field(fields[1]), Field(fields[2]), Field(fields[3]),
                     Field(fields[4])});
  }
  return cases;
}

}  // namespace sql_cases
