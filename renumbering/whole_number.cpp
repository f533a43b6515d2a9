#include "renumbering/whole_number.h"

#include <algorithm>

namespace renumbering {

namespace {

constexpr std::string_view kCountryCode = "421";
// Digits kept while reading: a national number of the plan, a country code
// and its "00", with room to tell "too many" from "just enough".
constexpr std::size_t kMaxReadDigits = kMaxNationalDigits + 8;
// Groups of digits kept; each holds at least one kept digit, so there are
// never more.
constexpr std::size_t kMaxGroups = kMaxReadDigits;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsMark(char c) {
  return c == '/' || c == '-';
}

// One run of digits as written, between separations.
struct Group {
  std::uint8_t Begin = 0;
  std::uint8_t End = 0;
  bool Bracketed = false;
  std::size_t Size() const { return static_cast<std::size_t>(End - Begin); }
};

// The digits of a text and where the writer separated them.
struct Lexed {
  ReadFailure Failure = ReadFailure::None;
  bool Plus = false;
  bool TooManyDigits = false;
  std::array<char, kMaxReadDigits> Digits{};
  std::size_t DigitCount = 0;
  std::array<Group, kMaxGroups> Groups{};
  std::size_t GroupCount = 0;

  std::string_view DigitsOf(const Group& group) const {
    return {Digits.data() + group.Begin, group.Size()};
  }
};

// Letters and plus signs first: they decide before any structure does.
ReadFailure CheckCharacters(std::string_view text) {
  for (const char c : text) {
    if (!IsDigit(c) && !IsBlank(c) && !IsMark(c) && c != '(' && c != ')' && c != '+') {
      return ReadFailure::Letters;
    }
  }
  const std::size_t plusSigns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '+'));
  if (plusSigns > 1 || (plusSigns == 1 && text.front() != '+')) return ReadFailure::TwoPlusSigns;
  return ReadFailure::None;
}

// Splits a trimmed text of allowed characters into groups of digits. A
// separation is a run of blanks with at most one "/" or "-" in it, or a
// bracket; a group in brackets stands alone, with nothing nested.
Lexed Lex(std::string_view text) {
  Lexed lexed;
  if (!text.empty() && text.front() == '+') {
    lexed.Plus = true;
    text.remove_prefix(1);
  }
  std::size_t marksInSeparation = 0;
  bool inBrackets = false;
  bool groupOpen = false;
  const auto malformed = [&lexed] {
    lexed.Failure = ReadFailure::Malformed;
    return lexed;
  };
  const auto closeGroup = [&] {
    if (groupOpen)
      lexed.Groups[lexed.GroupCount - 1].End = static_cast<std::uint8_t>(lexed.DigitCount);
    groupOpen = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      // Beyond kMaxReadDigits the number is too long whatever its form.
      if (lexed.DigitCount == kMaxReadDigits) {
        lexed.TooManyDigits = true;
        continue;
      }
      // Fewer digits than kMaxReadDigits kept, each group holding one or
      // more: a new group always fits.
      if (!groupOpen) {
        lexed.Groups[lexed.GroupCount++] = {static_cast<std::uint8_t>(lexed.DigitCount),
                                            static_cast<std::uint8_t>(lexed.DigitCount),
                                            inBrackets};
        groupOpen = true;
      }
      lexed.Digits[lexed.DigitCount++] = c;
      marksInSeparation = 0;
    } else if (c == '(') {
      // Never nested; where a bracketed group may stand is for ToNational.
      if (inBrackets) return malformed();
      closeGroup();
      inBrackets = true;
      marksInSeparation = 0;
    } else if (c == ')') {
      // "()": no digits in the brackets.
      if (!inBrackets || !groupOpen) return malformed();
      // "(0814)20001": the bracket is the separation.
      closeGroup();
      inBrackets = false;
    } else {
      // A blank, "/" or "-": no separation inside brackets, one mark at most.
      if (inBrackets) return malformed();
      closeGroup();
      if (IsMark(c) && ++marksInSeparation > 1) return malformed();
      if (IsMark(c) && lexed.GroupCount == 0) return malformed();
    }
  }
  if (inBrackets) return malformed();
  closeGroup();
  // A mark with nothing after it: "0814-".
  if (marksInSeparation > 0) return malformed();
  return lexed;
}

bool IsKnownPrefix(std::string_view prefix) {
  return ClassifyPrefix(prefix) != PrefixClass::Unknown;
}

// The longest prefix of the plan at the start of digits, 0 if there is none.
std::size_t LongestKnownPrefix(std::string_view digits) {
  for (std::size_t length = std::min<std::size_t>(digits.size(), 4); length >= 2; --length) {
    if (IsKnownPrefix(digits.substr(0, length))) return length;
  }
  return 0;
}

// The national digits of a read text and whether, and where, the writer
// separated the prefix.
struct NationalDigits {
  ReadFailure Failure = ReadFailure::None;
  std::array<char, kMaxReadDigits> Digits{};
  std::size_t Length = 0;
  std::size_t SeparatedPrefixLength = 0;  // 0: no separation
};

void Append(NationalDigits& national, std::string_view digits) {
  const std::size_t room = national.Digits.size() - national.Length;
  const std::size_t count = std::min(room, digits.size());
  std::copy_n(digits.begin(), count, national.Digits.begin() + national.Length);
  national.Length += count;
}

// Strips "+421" or "00421" and a "(0)" after it; the national form gets its
// leading zero back.
NationalDigits ToNational(const Lexed& lexed) {
  NationalDigits national;
  std::size_t first = 0;
  std::size_t skip = 0;  // digits of the first group that belong to the country code
  const std::string_view head = lexed.DigitsOf(lexed.Groups[0]);
  // "00" calls abroad; no country code begins with 0, so "0000 1234" is a
  // national number with an unknown prefix.
  const bool international =
      lexed.Plus || (head.starts_with("00") && (head.size() == 2 || head[2] != '0'));
  if (international) {
    // No notation brackets a country code: "+(421) 814 20001".
    if (lexed.Groups[0].Bracketed) {
      national.Failure = ReadFailure::Malformed;
      return national;
    }
    const std::size_t marker = lexed.Plus ? 0 : 2;
    if (!head.substr(marker).starts_with(kCountryCode)) {
      national.Failure = ReadFailure::ForeignCountryCode;
      return national;
    }
    skip = marker + kCountryCode.size();
    if (skip == head.size()) {
      first = 1;
      skip = 0;
    }
    if (first < lexed.GroupCount && lexed.Groups[first].Bracketed &&
        lexed.DigitsOf(lexed.Groups[first]) == "0") {
      ++first;
      skip = 0;
    }
    if (first == lexed.GroupCount) {
      national.Failure = ReadFailure::NoLocalNumber;
      return national;
    }
    // "+421 0814 ...": the zero does not follow a country code.
    if (lexed.DigitsOf(lexed.Groups[first]).substr(skip).front() == '0') {
      national.Failure = ReadFailure::Malformed;
      return national;
    }
    Append(national, "0");
  }
  for (std::size_t g = first; g < lexed.GroupCount; ++g) {
    const Group& group = lexed.Groups[g];
    // Brackets hold the prefix only, "(0)" aside.
    if (group.Bracketed && g != first) {
      national.Failure = ReadFailure::Malformed;
      return national;
    }
    Append(national, lexed.DigitsOf(group).substr(g == first ? skip : 0));
    if (g == first && (g + 1 < lexed.GroupCount || group.Bracketed)) {
      national.SeparatedPrefixLength = national.Length;
    }
  }
  return national;
}

ReadNumber Fail(ReadFailure failure) {
  return {.Failure = failure, .Number = {}};
}

ReadNumber Split(std::string_view digits, std::size_t prefixLength) {
  ReadNumber read;
  std::copy(digits.begin(), digits.end(), read.Number.Digits.begin());
  read.Number.Length = static_cast<std::uint8_t>(digits.size());
  read.Number.PrefixLength = static_cast<std::uint8_t>(prefixLength);
  return read;
}

void AppendText(NationalNumber& number, std::string_view text) {
  std::copy(text.begin(), text.end(), number.Digits.begin() + number.Length);
  number.Length = static_cast<std::uint8_t>(number.Length + text.size());
}

std::string_view Finish(NumberText& buffer, std::size_t length) {
  return {buffer.data(), length};
}

}  // namespace

ReadNumber ReadWholeNumber(std::string_view text) {
  text = TrimBlanks(text);
  if (text.empty()) return Fail(ReadFailure::Empty);
  if (const ReadFailure failure = CheckCharacters(text); failure != ReadFailure::None) {
    return Fail(failure);
  }
  const Lexed lexed = Lex(text);
  if (lexed.Failure != ReadFailure::None) return Fail(lexed.Failure);
  if (lexed.TooManyDigits) return Fail(ReadFailure::TooManyDigits);
  if (lexed.GroupCount == 0) return Fail(ReadFailure::Malformed);
  const NationalDigits national = ToNational(lexed);
  if (national.Failure != ReadFailure::None) return Fail(national.Failure);
  if (national.Length > kMaxNationalDigits) {
    return Fail(ReadFailure::TooManyDigits);
  }
  const std::string_view digits(national.Digits.data(), national.Length);

  if (national.SeparatedPrefixLength != 0) {
    // Nothing after the separated prefix: "(0814)".
    if (national.Length == national.SeparatedPrefixLength) return Fail(ReadFailure::NoLocalNumber);
    // Local numbers never begin with 0.
    if (digits[national.SeparatedPrefixLength] == '0') return Fail(ReadFailure::Malformed);
    return Split(digits, national.SeparatedPrefixLength);
  }
  const std::size_t prefixLength = LongestKnownPrefix(digits);
  if (prefixLength == 0) return Split(digits, 0);
  if (prefixLength == digits.size()) return Fail(ReadFailure::NoLocalNumber);
  // No local number begins with 0, so no prefix of the plan fits these digits.
  if (digits[prefixLength] == '0') return Split(digits, 0);
  return Split(digits, prefixLength);
}

WholeConversion ConvertWholeNumber(std::string_view text) {
  const ReadNumber read = ReadWholeNumber(text);
  WholeConversion conversion;
  if (read.Failure != ReadFailure::None) {
    conversion.Failure = read.Failure;
    return conversion;
  }
  conversion.OldNumber = read.Number;
  const std::string_view prefix = read.Number.Prefix();
  const std::string_view local = read.Number.Local();
  std::string_view newPrefix;
  switch (ClassifyPrefix(prefix)) {
    case PrefixClass::Old:
      conversion.Outcome = Outcome::Converted;
      newPrefix = FindRenumberingRow(prefix)->NewPrefix;
      break;
    case PrefixClass::New:
      conversion.Outcome = Outcome::AlreadyNew;
      newPrefix = prefix;
      break;
    case PrefixClass::Mobile:
      conversion.Outcome = Outcome::Mobile;
      newPrefix = prefix;
      break;
    case PrefixClass::Unknown:
      conversion.Outcome = Outcome::Unknown;
      return conversion;
  }
  NationalNumber& number = conversion.NewNumber;
  AppendText(number, newPrefix);
  number.PrefixLength = number.Length;
  // At most kMaxNationalDigits digits: the value fits and never saturates.
  AppendText(number, LeadDigitsFor(prefix, local));
  AppendText(number, local);
  return conversion;
}

std::string_view OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Converted:
      return "converted";
    case Outcome::AlreadyNew:
      return "already-new";
    case Outcome::Mobile:
      return "mobile";
    case Outcome::Unknown:
      return "unknown";
    case Outcome::Unreadable:
      break;
  }
  return "unreadable";
}

std::string_view FailureReason(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::None:
      return "";
    case ReadFailure::Empty:
      return "empty";
    case ReadFailure::Letters:
      return "letters";
    case ReadFailure::TwoPlusSigns:
      return "two plus signs";
    case ReadFailure::NoLocalNumber:
      return "no local number";
    case ReadFailure::ForeignCountryCode:
      return "country code other than 421";
    case ReadFailure::TooManyDigits:
      return "too many digits";
    case ReadFailure::Malformed:
      break;
  }
  return "malformed";
}

std::string_view FormatNational(const NationalNumber& number, NumberText& buffer) {
  const std::string_view prefix = number.Prefix();
  const std::string_view local = number.Local();
  std::size_t length = 0;
  const auto put = [&](std::string_view text) {
    std::copy(text.begin(), text.end(), buffer.begin() + length);
    length += text.size();
  };
  put(prefix);
  if (!prefix.empty() && !local.empty()) put(" ");
  put(local);
  return Finish(buffer, length);
}

std::string_view FormatE164(const NationalNumber& number, NumberText& buffer) {
  std::string_view digits(number.Digits.data(), number.Length);
  if (digits.starts_with('0')) digits.remove_prefix(1);
  buffer[0] = '+';
  std::copy(kCountryCode.begin(), kCountryCode.end(), buffer.begin() + 1);
  std::copy(digits.begin(), digits.end(), buffer.begin() + 1 + kCountryCode.size());
  return Finish(buffer, 1 + kCountryCode.size() + digits.size());
}

}  // namespace renumbering
