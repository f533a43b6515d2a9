#include "batch/number_columns.h"

#include <algorithm>
#include <array>

#include "batch/name_fold.h"
#include "renumbering/value_reader.h"

namespace batch {

namespace {

// Words of header names, folded (FoldName), that name a telephone.
constexpr std::array<std::string_view, 24> kTelephoneWords = {
    "tel",       "telefon",   "telefonne", "telefonni", "telefonu", "telefony",
    "telefonny", "telephone", "phone",     "phones",    "mobil",    "mobilny",
    "mobilni",   "mobilne",   "mobile",    "mobilu",    "cell",     "cellphone",
    "cellular",  "fax",       "faxove",    "gsm",       "pager",    "mobiltelefon",
};
// Words of a column that says of what kind a number is, not the number.
constexpr std::array<std::string_view, 4> kLabelWords = {"type", "label", "typ", "druh"};

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

template <std::size_t N>
bool Among(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

bool NamesTelephone(std::string_view name) {
  const std::string key = FoldName(name);
  bool telephone = false;
  std::size_t at = 0;
  while (at < key.size()) {
    while (at < key.size() && !IsWordByte(key[at])) ++at;
    std::size_t end = at;
    while (end < key.size() && IsWordByte(key[end])) ++end;
    const std::string_view word = std::string_view(key).substr(at, end - at);
    if (Among(word, kLabelWords)) return false;
    telephone = telephone || Among(word, kTelephoneWords);
    at = end;
  }
  return telephone;
}

bool HoldsNumber(std::string_view cell) {
  using renumbering::Outcome;
  const Outcome outcome = renumbering::ConvertValue(renumbering::TrimBlanks(cell)).Outcome;
  return outcome == Outcome::Converted || outcome == Outcome::AlreadyNew ||
         outcome == Outcome::Mobile || outcome == Outcome::Ambiguous;
}

std::vector<std::size_t> FindNumberColumns(const std::vector<std::string>& names,
                                           const std::vector<std::vector<std::string>>& records) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (NamesTelephone(names[i])) found.push_back(i);
  }
  if (!found.empty()) return found;
  std::vector<std::size_t> filled, numbers;
  for (std::size_t r = 0; r < records.size() && r < kColumnSampleRecords; ++r) {
    const std::vector<std::string>& record = records[r];
    if (record.size() > filled.size()) {
      filled.resize(record.size());
      numbers.resize(record.size());
    }
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (renumbering::TrimBlanks(record[i]).empty()) continue;
      ++filled[i];
      if (HoldsNumber(record[i])) ++numbers[i];
    }
  }
  for (std::size_t i = 0; i < filled.size(); ++i) {
    if (numbers[i] > 0 && numbers[i] * 100 >= filled[i] * kNumberCellPercent) found.push_back(i);
  }
  return found;
}

}  // namespace batch
