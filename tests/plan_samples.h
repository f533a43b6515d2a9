// The numbers of the plan that the agreement tests walk: every prefix of the
// tables, and local numbers at and around every band edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "renumbering/renumbering.h"

namespace plan_samples {

// The old, the new and the mobile prefixes, in table order.
inline std::vector<std::string> EveryPlanPrefix() {
  std::vector<std::string> prefixes;
  for (const renumbering::RenumberingRow& row : renumbering::RenumberingTable) {
    prefixes.emplace_back(row.OldPrefix);
  }
  for (const std::string_view prefix : renumbering::NewPrefixes) prefixes.emplace_back(prefix);
  for (const std::string_view prefix : renumbering::MobilePrefixes) prefixes.emplace_back(prefix);
  return prefixes;
}

// Two below to two above each end of every lengthening band.
inline std::vector<std::string> BandEdgeLocalNumbers() {
  std::vector<std::string> locals;
  for (const renumbering::LocalNumberRule& rule : renumbering::LocalNumberRules) {
    for (const std::uint64_t edge : {rule.Above, rule.Below}) {
      for (std::uint64_t value = edge - 2; value <= edge + 2; ++value) {
        locals.push_back(std::to_string(value));
      }
    }
  }
  return locals;
}

}  // namespace plan_samples
