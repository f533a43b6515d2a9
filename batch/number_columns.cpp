/*
 * Picks the columns that hold telephone numbers, putting header names before contents. Names are
 * folded and split into words, and NamesTelephone, NamesMobile and LabelColumnOf compare those
 * words whole. FindNumberColumns tries NamesTelephone on each name first, and only where none
 * matches does it sample the records, asking HoldsNumber about the cells that are not blank.
 */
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
// Words of names and labels that say mobile.
constexpr std::array<std::string_view, 10> kMobileWords = {
    "mobil",  "mobilny", "mobilni",   "mobilne",  "mobile",
    "mobilu", "cell",    "cellphone", "cellular", "mobiltelefon",
};
// Words of a column that says of what kind a number is, not the number.
constexpr std::array<std::string_view, 4> kLabelWords = {"type", "label", "typ", "druh"};

// Expects folded text. Bytes from 0x80 up count as letters, so that a character FoldName kept does
// not split a word.
bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

template <std::size_t N>
bool Among(std::string_view word, const std::array<std::string_view, N>& words) {
  // Whole words only: "hotel" is not "tel".
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The words of a name, folded.
std::vector<std::string> WordsOf(std::string_view name) {
  // "Phone 1 - Value" gives "phone", "1" and "value".
  const std::string key = FoldName(name);
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < key.size()) {
    while (at < key.size() && !IsWordByte(key[at])) ++at;
    std::size_t end = at;
    while (end < key.size() && IsWordByte(key[end])) ++end;
    if (end > at) words.push_back(key.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

bool NamesTelephone(std::string_view name) {
  bool telephone = false;
  for (const std::string& word : WordsOf(name)) {
    // Overrides a telephone word on either side of it: "Phone Type" is refused although "phone"
    // came first.
    if (Among(word, kLabelWords)) return false;
    telephone = telephone || Among(word, kTelephoneWords);
  }
  return telephone;
}

bool NamesMobile(std::string_view name) {
  const std::vector<std::string> words = WordsOf(name);
  return std::any_of(words.begin(), words.end(),
                     [](const std::string& word) { return Among(word, kMobileWords); });
}

std::optional<std::size_t> LabelColumnOf(const std::vector<std::string>& names, std::size_t index) {
  // index must lie within names, which is not checked.
  std::vector<std::string> words = WordsOf(names[index]);
  if (words.size() < 2 || words.back() != "value") return std::nullopt;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i == index) continue;
    std::vector<std::string> other = WordsOf(names[i]);
    if (other.size() != words.size() || (other.back() != "type" && other.back() != "label")) {
      continue;
    }
    // With the last words made equal the rest decides: "Phone 2 - Type" still differs from "Phone
    // 1 - Value" by its number.
    other.back() = "value";
    if (other == words) return i;
  }
  return std::nullopt;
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
  // One named column is enough: the contents of the others are then not looked at.
  if (!found.empty()) return found;
  std::vector<std::size_t> filled, numbers;
  for (std::size_t r = 0; r < records.size() && r < kColumnSampleRecords; ++r) {
    const std::vector<std::string>& record = records[r];
    // Records may differ in length; a column first met in a later record starts from 0.
    if (record.size() > filled.size()) {
      filled.resize(record.size());
      numbers.resize(record.size());
    }
    for (std::size_t i = 0; i < record.size(); ++i) {
      // Blank cells count on neither side, so a sparsely filled column can still qualify.
      if (renumbering::TrimBlanks(record[i]).empty()) continue;
      ++filled[i];
      if (HoldsNumber(record[i])) ++numbers[i];
    }
  }
  for (std::size_t i = 0; i < filled.size(); ++i) {
    // The test for more than 0 keeps out a column without filled cells, where 0 >= 0 would hold.
    // Of 5 filled cells 3 are enough (300 >= 300); of 7, 4 are not (400 against 420).
    if (numbers[i] > 0 && numbers[i] * 100 >= filled[i] * kNumberCellPercent) found.push_back(i);
  }
  return found;
}

}  // namespace batch
