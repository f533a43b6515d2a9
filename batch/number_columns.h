// Which columns of a CSV file hold numbers, where none are named: those whose
// header names a telephone in the words of Slovak, Czech and English exports,
// else those most of whose cells hold numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace batch {

// Records after the header looked at, at most.
inline constexpr std::size_t kColumnSampleRecords = 1000;
// Bytes after the header looked at, at most.
inline constexpr std::size_t kColumnSampleBytes = 256 << 10;
// A column holds numbers where at least this share of its non-empty cells do.
inline constexpr std::size_t kNumberCellPercent = 60;

// Whether a header name (UTF-8) says its column holds telephone numbers
// ("Telefón", "Tel.", "Mobile Phone", "Phone 1 - Value"); a column of their
// types or labels ("Phone 1 - Type") does not.
bool NamesTelephone(std::string_view name);

// Whether a header name or a label (UTF-8) says mobile ("Mobil", "Mobile
// Phone", "Cell", "* Mobile"): its ambiguous numbers are today's mobiles.
bool NamesMobile(std::string_view name);

// The column of an exporter's labels for the numbers of column index
// ("Phone 1 - Type" or "Phone 1 - Label" for "Phone 1 - Value": the same
// words but the last), before or after it in the header; none where there is
// no such column.
std::optional<std::size_t> LabelColumnOf(const std::vector<std::string>& names, std::size_t index);

// Whether a cell (UTF-8) is one number of the old plan or of today's, mobile
// or ambiguous ones included. Eight digits that read as an old number
// without its 0 (a company ID) are none.
bool HoldsNumber(std::string_view cell);

// The number columns, in order: those the header names (names empty: there
// is no header), else those that hold numbers in at least kNumberCellPercent
// of the records' non-empty cells. Empty where there are none.
std::vector<std::size_t> FindNumberColumns(const std::vector<std::string>& names,
                                           const std::vector<std::vector<std::string>>& records);

}  // namespace batch
