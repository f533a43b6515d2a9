// A column found by its header name, as every door that reads a header
// finds it: the same name; else the same but for blanks around it; else the
// same key under fold (case and normalization), where fold is given.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "renumbering/whole_number.h"

namespace batch {

// The indices of names that match column, by the first rule that finds any.
inline std::vector<std::size_t> MatchColumnName(
    const std::vector<std::string>& names, std::string_view column,
    const std::function<std::string(std::string_view)>& fold) {
  using renumbering::TrimBlanks;
  const auto matching = [&](auto&& same) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (same(names[i])) found.push_back(i);
    }
    return found;
  };
  std::vector<std::size_t> found =
      matching([&](const std::string& name) { return name == column; });
  if (found.empty()) {
    found =
        matching([&](const std::string& name) { return TrimBlanks(name) == TrimBlanks(column); });
  }
  if (found.empty() && fold) {
    const std::string key = fold(TrimBlanks(column));
    found = matching([&](const std::string& name) { return fold(TrimBlanks(name)) == key; });
  }
  return found;
}

}  // namespace batch
