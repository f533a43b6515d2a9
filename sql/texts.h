// The records the SQL functions return besides a value's answer: the five
// texts of the window and the rows of the renumbering table, with the column
// names prevod --json and prevod --table use.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "renumbering/renumbering.h"

namespace sql {

// The five texts of a conversion, named and ordered as prevod --json has them.
inline constexpr std::array<std::string_view, 5> kTextColumns = {
    "OldUtoLine", "NewUtoLine", "NewPrefix", "NewLocalNumber", "InfoLine"};

inline std::array<std::string_view, 5> TextsOf(const renumbering::ConversionResult& result) {
  return {result.OldUtoLine, result.NewUtoLine, result.NewPrefix, result.NewLocalNumber,
          result.InfoLine};
}
// The new local number lives in the result: never of a temporary.
std::array<std::string_view, 5> TextsOf(const renumbering::ConversionResult&&) = delete;

// The renumbering table, named and ordered as prevod --table writes it.
inline constexpr std::array<std::string_view, 5> kTableColumns = {
    "OldPrefix", "OldUto", "NewPrefix", "NewUto", "LocalCalls"};

inline std::array<std::string_view, 5> CellsOf(const renumbering::RenumberingRow& row) {
  return {row.OldPrefix, row.OldUto, row.NewPrefix, row.NewUto, row.LocalCalls};
}

}  // namespace sql
