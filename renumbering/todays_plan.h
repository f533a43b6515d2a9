// The numbering in force today, as far as telling its numbers from the old
// ones needs: every range of it by its leading digits, with the length of its
// numbers and where its prefix ends. Plain data and a few lookups; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace renumbering {

// The kinds of number of today's plan.
enum class NumberType : std::uint8_t {
  FixedLine,
  Mobile,
  TollFree,
  PremiumRate,
  SharedCost,
  Voip,
  Uan,  // one number for a company's several lines
  Pager,
};

// One range of today's plan: the national numbers of NationalLength digits
// (leading zero included) whose first digits match Lead. Lead holds one item
// per digit: a digit, or a class in brackets of digits and runs of them
// ("0[3-5][1-8]", "094[03-57-9]"). The prefix is the first PrefixLength
// digits, which may be more than Lead fixes ("095" and four).
struct TodaysRange {
  std::string_view Lead;
  std::uint8_t PrefixLength = 0;
  std::uint8_t NationalLength = 0;
  NumberType Type = NumberType::FixedLine;

  std::size_t LocalLength() const { return std::size_t{NationalLength} - PrefixLength; }
};

extern const std::array<TodaysRange, 22> TodaysPlan;

// The shortest local number of the old plan: its bands of lengthened local
// numbers are of five and six digits.
inline constexpr std::size_t kMinOldLocalDigits = 5;

// Lead's items: the digits a range fixes.
std::size_t LeadLength(std::string_view lead);
// Whether start's digits are in lead's first items: some number that begins
// with start matches lead.
bool LeadAdmits(std::string_view lead, std::string_view start);
// Whether digits begin with digits that lead's items all hold.
inline bool MatchesLead(std::string_view lead, std::string_view digits) {
  return LeadLength(lead) <= digits.size() && LeadAdmits(lead, digits);
}

// The range that nationalDigits ("0917123456") are a whole number of, or
// nullptr where none is: a number valid today.
const TodaysRange* FindTodaysNumber(std::string_view nationalDigits);
// A range whose prefix prefix ("0917", "037") is: its first PrefixLength
// digits match it. nullptr where none is.
const TodaysRange* FindTodaysPrefix(std::string_view prefix);

}  // namespace renumbering
