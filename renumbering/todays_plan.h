// The numbering in force today, as far as telling its numbers from the old
// ones needs: every prefix with the length of its local numbers. Plain data
// and two lookups; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace renumbering {

enum class ServiceKind : std::uint8_t { Geographic, Mobile, NonGeographic };

// One prefix of today's plan, or a run of them: Start is the prefix itself
// when it has PrefixLength digits, or its beginning when shorter ("091" with
// PrefixLength 4 stands for 0910 to 0919).
struct TodaysPrefix {
  std::string_view Start;
  std::uint8_t PrefixLength = 0;  // leading zero included
  std::uint8_t LocalLength = 0;   // digits after the prefix
  ServiceKind Kind = ServiceKind::Geographic;

  std::size_t NationalLength() const { return std::size_t{PrefixLength} + LocalLength; }
};

extern const std::array<TodaysPrefix, 31> TodaysPlan;

// The shortest local number of the old plan: its bands of lengthened local
// numbers are of five and six digits.
inline constexpr std::size_t kMinOldLocalDigits = 5;

// The entry of today's plan that nationalDigits ("0917123456") are a whole
// number of: its prefix and its length. nullptr where none is.
const TodaysPrefix* FindTodaysNumber(std::string_view nationalDigits);
// The entry whose prefix is exactly prefix ("0917", "037"), or nullptr.
const TodaysPrefix* FindTodaysPrefix(std::string_view prefix);

}  // namespace renumbering
