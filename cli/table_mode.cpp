// prevod --table: the renumbering table as data.
//
// CSV is written by hand: five fields of known texts need only RFC 4180's
// quoting, and no CSV library of Debian is needed to write it.
#include <nlohmann/json.hpp>

#include "cli/messages.h"
#include "cli/modes.h"

namespace prevod {

namespace {

constexpr std::string_view kHeader = "OldPrefix,OldUto,NewPrefix,NewUto,LocalCalls";

// Quoted when it holds a comma, a quote, a line break or blanks at its ends,
// so that every reader gets the text exactly (row 16 ends in a blank).
std::string CsvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != text.npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string TableCsv() {
  std::string csv(kHeader);
  csv += '\n';
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    csv += CsvField(row.OldPrefix) + ',' + CsvField(row.OldUto) + ',' + CsvField(row.NewPrefix) +
           ',' + CsvField(row.NewUto) + ',' + CsvField(row.LocalCalls) + '\n';
  }
  return csv;
}

// The lengthening rules of one old prefix, in the order they are tried: part
// of the mapping, since they change the local number itself.
nlohmann::ordered_json RulesOf(std::string_view oldPrefix) {
  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const renumbering::LocalNumberRule& rule : renumbering::LocalNumberRules) {
    if (rule.OldPrefix != oldPrefix) continue;
    rules.push_back({{"Above", rule.Above},
                     {"Below", rule.Below},
                     {"LeadDigits", std::string(rule.LeadDigits)}});
  }
  return rules;
}

std::string TableJson() {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    rows.push_back({{"OldPrefix", std::string(row.OldPrefix)},
                    {"OldUto", std::string(row.OldUto)},
                    {"NewPrefix", std::string(row.NewPrefix)},
                    {"NewUto", std::string(row.NewUto)},
                    {"LocalCalls", std::string(row.LocalCalls)},
                    {"LocalNumberRules", RulesOf(row.OldPrefix)}});
  }
  return rows.dump(2) + "\n";
}

}  // namespace

bool TakesTable(const Options& options) {
  return options.Table;
}

std::string TableUsageError(const Options& options) {
  if (!options.Operands.empty() || !options.Inputs.empty() || options.E164) {
    return std::string(messages::kTableAlone);
  }
  return {};
}

int RunTable(const Options& options, const Streams& streams) {
  streams.Out.Write(options.Json ? TableJson() : TableCsv());
  return kExitKnownPrefix;
}

}  // namespace prevod
