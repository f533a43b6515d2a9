// The renumbering of Slovak fixed-line numbers of 1 July 2001: its constant
// tables and the conversion of one number. No I/O, no state, no dependency
// beyond the standard library. All texts are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace renumbering {

// The texts a conversion shows, besides those of the tables.
namespace texts {
inline constexpr std::string_view OldUtoLabel = "Staré UTO: ";
inline constexpr std::string_view NewUtoLabel = "Nové UTO: ";
inline constexpr std::string_view LocalCallsLabel = "Miestne volania: ";
inline constexpr std::string_view AlreadyRenumbered = "Zadané číslo je už prečíslované";
inline constexpr std::string_view MobileUnchanged =
    "Predvolby mobilnych operatorov sa samozrejme nemenia";
inline constexpr std::string_view UnknownPrefix =
    "Takato predvolba v SR neexistuje, vložte prosim spravnu predvolbu";
}  // namespace texts

// One old area prefix and what became of it.
struct RenumberingRow {
  std::string_view OldPrefix;   // as the user types it, leading zero included: "0814"
  std::string_view OldUto;      // old district label, shown after "Staré UTO: "
  std::string_view NewUto;      // new district label, shown after "Nové UTO: "
  std::string_view NewPrefix;   // "037"
  std::string_view LocalCalls;  // places reachable at the local rate, after "Miestne volania: "
};

// Lengthens the local numbers of one old prefix whose value lies strictly
// between Above and Below.
struct LocalNumberRule {
  std::string_view OldPrefix;
  std::uint64_t Above;
  std::uint64_t Below;
  std::string_view LeadDigits;  // put in front of the local number text
};

// Whether a local number's value falls in the rule's band, both ends
// excluded: the one band test of the program.
constexpr bool InBand(const LocalNumberRule& rule, std::uint64_t value) {
  return rule.Above < value && value < rule.Below;
}

extern const std::array<RenumberingRow, 46> RenumberingTable;
extern const std::array<std::string_view, 16> NewPrefixes;
extern const std::array<std::string_view, 4> MobilePrefixes;
extern const std::array<LocalNumberRule, 4> LocalNumberRules;

// Prefixes are compared as whole texts, byte for byte: nothing is trimmed and
// no leading zero is added or removed.
const RenumberingRow* FindRenumberingRow(std::string_view prefix);
bool IsNewPrefix(std::string_view prefix);
bool IsMobilePrefix(std::string_view prefix);
const LocalNumberRule* FindLocalNumberRule(std::string_view prefix, std::uint64_t value);

// The value of a local number text: spaces aside, one or more ASCII digits
// read in decimal. Anything else reads as no number. Values too large for the
// type saturate at its maximum, which lies in no band.
std::optional<std::uint64_t> ReadLocalNumber(std::string_view text);

// The digits put in front of localNumber under prefix: the LeadDigits of the
// rule its value falls under, or "" if none does.
std::string_view LeadDigitsFor(std::string_view prefix, std::string_view localNumber);

// The five texts the window shows after a conversion. All but NewLocalNumber
// are the program's own constant texts and stay valid for its whole run; the
// new local number is built from the caller's text.
struct ConversionResult {
  std::string_view OldUtoLine;
  std::string_view NewUtoLine;
  std::string_view NewPrefix;
  std::string NewLocalNumber;
  std::string_view InfoLine;

  friend bool operator==(const ConversionResult&, const ConversionResult&) = default;
};

// The four outcomes, by the class of the prefix.
enum class PrefixClass { Old, New, Mobile, Unknown };
PrefixClass ClassifyPrefix(std::string_view prefix);

// Converts one number as typed. Any text is accepted; an unknown prefix is
// reported in InfoLine only.
ConversionResult ConvertNumber(std::string_view prefix, std::string_view localNumber);

}  // namespace renumbering
