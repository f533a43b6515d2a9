#include "renumbering/whole_number.h"

#include <algorithm>

#include "renumbering/characters.h"
#include "renumbering/message_mark.h"
#include "renumbering/todays_plan.h"

namespace renumbering {

namespace {

constexpr std::string_view kCountryCode = "421";
// Digits kept while reading: a national number of the plan, a country code
// and its "00", with room to tell "too many" from "just enough".
constexpr std::size_t kMaxReadDigits = kMaxNationalDigits + 8;
// Groups of digits kept; each holds at least one kept digit, so there are
// never more.
constexpr std::size_t kMaxGroups = kMaxReadDigits;

using Kind = CharacterKind;
using Character = NumberCharacter;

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
  bool PlusInBrackets = false;  // "(+421)"
  bool TooManyDigits = false;
  std::array<char, kMaxReadDigits> Digits{};
  std::size_t DigitCount = 0;
  std::array<Group, kMaxGroups> Groups{};
  std::size_t GroupCount = 0;

  std::string_view DigitsOf(const Group& group) const {
    return {Digits.data() + group.Begin, group.Size()};
  }
};

// Letters and plus signs first: they decide before any structure does. A
// plus sign stands first, or right after the bracket that opens the text.
ReadFailure CheckCharacters(std::string_view text) {
  bool onlyBlanks = true;
  bool letters = false;
  std::size_t plusSigns = 0;
  bool plusFirst = false;
  std::size_t solid = 0;  // characters other than blanks so far
  for (std::size_t i = 0; i < text.size();) {
    const Character c = CharacterAt(text, i);
    if (c.Is == Kind::Other) letters = true;
    if (c.Is != Kind::Blank) {
      onlyBlanks = false;
      if (c.Is == Kind::Plus) {
        ++plusSigns;
        plusFirst = solid == 0 || (solid == 1 && text[i - 1] == '(');
      }
      ++solid;
    }
    i += c.Length;
  }
  if (onlyBlanks) return ReadFailure::Empty;
  if (letters) return ReadFailure::Letters;
  if (plusSigns > 1 || (plusSigns == 1 && !plusFirst)) return ReadFailure::TwoPlusSigns;
  return ReadFailure::None;
}

// Splits a text of allowed characters into groups of digits. A separation is
// a run of blanks with at most one mark in it, or a bracket; a group in
// brackets stands alone, with nothing nested.
Lexed Lex(std::string_view text) {
  Lexed lexed;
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
  for (std::size_t i = 0; i < text.size();) {
    const Character character = CharacterAt(text, i);
    const std::size_t at = i;
    i += character.Length;
    switch (character.Is) {
      case Kind::Digit:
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
        lexed.Digits[lexed.DigitCount++] = text[at];
        marksInSeparation = 0;
        break;
      case Kind::Plus:
        // CheckCharacters let it stand first only, or right after "(".
        lexed.Plus = true;
        lexed.PlusInBrackets = inBrackets;
        break;
      case Kind::Open:
        // Never nested; where a bracketed group may stand is for ToNational.
        if (inBrackets) return malformed();
        closeGroup();
        inBrackets = true;
        marksInSeparation = 0;
        break;
      case Kind::Close:
        // "()": no digits in the brackets.
        if (!inBrackets || !groupOpen) return malformed();
        // "(0814)20001": the bracket is the separation.
        closeGroup();
        inBrackets = false;
        break;
      case Kind::Blank:
      case Kind::Mark:
      case Kind::Other:
        // No separation inside brackets, one mark at most.
        if (inBrackets) return malformed();
        closeGroup();
        if (character.Is == Kind::Mark && ++marksInSeparation > 1) return malformed();
        if (character.Is == Kind::Mark && lexed.GroupCount == 0) return malformed();
        break;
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

// The same for the old prefixes alone.
std::size_t LongestOldPrefix(std::string_view digits) {
  for (std::size_t length = std::min<std::size_t>(digits.size(), 4); length >= 2; --length) {
    if (FindRenumberingRow(digits.substr(0, length)) != nullptr) return length;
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
  WrittenForm Form = WrittenForm::National;
};

void Append(NationalDigits& national, std::string_view digits) {
  const std::size_t room = national.Digits.size() - national.Length;
  const std::size_t count = std::min(room, digits.size());
  std::copy_n(digits.begin(), count, national.Digits.begin() + national.Length);
  national.Length += count;
}

NationalDigits FailNational(ReadFailure failure) {
  NationalDigits national;
  national.Failure = failure;
  return national;
}

// Strips "+421", "(+421)", "00421" or "00 421" and a "(0)" after it; the
// national form gets its leading zero back. A group of one digit in a local
// number of several groups is refused: the last one is a range or an extension
// ("20001-3"), so joining it would make up a number.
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
    // No notation brackets a country code but "(+421)": "+(421) 814 20001".
    if (lexed.Groups[0].Bracketed != lexed.PlusInBrackets) {
      return FailNational(ReadFailure::Malformed);
    }
    national.Form = lexed.Plus ? WrittenForm::Plus : WrittenForm::DoubleZero;
    std::size_t codeGroup = 0;
    std::size_t marker = lexed.Plus ? 0 : 2;
    // "00 421 814 20001"
    if (!lexed.Plus && head.size() == 2 && lexed.GroupCount > 1 && !lexed.Groups[1].Bracketed) {
      codeGroup = 1;
      marker = 0;
    }
    const std::string_view code = lexed.DigitsOf(lexed.Groups[codeGroup]);
    if (!code.substr(marker).starts_with(kCountryCode)) {
      return FailNational(ReadFailure::ForeignCountryCode);
    }
    // "(+421814) 20001": the brackets hold the country code alone.
    if (lexed.PlusInBrackets && code.size() != kCountryCode.size()) {
      return FailNational(ReadFailure::Malformed);
    }
    first = codeGroup;
    skip = marker + kCountryCode.size();
    if (skip == code.size()) {
      first = codeGroup + 1;
      skip = 0;
    }
    if (first < lexed.GroupCount && lexed.Groups[first].Bracketed &&
        lexed.DigitsOf(lexed.Groups[first]) == "0") {
      ++first;
      skip = 0;
    }
    if (first == lexed.GroupCount) return FailNational(ReadFailure::NoLocalNumber);
    // "+421 0814 ...": the zero does not follow a country code.
    if (lexed.DigitsOf(lexed.Groups[first]).substr(skip).front() == '0') {
      return FailNational(ReadFailure::Malformed);
    }
    Append(national, "0");
  }
  for (std::size_t g = first; g < lexed.GroupCount; ++g) {
    const Group& group = lexed.Groups[g];
    // Brackets hold the prefix only, "(0)" aside.
    if (group.Bracketed && g != first) return FailNational(ReadFailure::Malformed);
    // A group of one digit where the local number has several: "20001-3",
    // "2 00 01".
    if (g > first && lexed.GroupCount - first > 2 && group.Size() == 1) {
      return FailNational(g + 1 == lexed.GroupCount ? ReadFailure::RangeOrExtension
                                                    : ReadFailure::Malformed);
    }
    Append(national, lexed.DigitsOf(group).substr(g == first ? skip : 0));
    if (g == first && (g + 1 < lexed.GroupCount || group.Bracketed)) {
      national.SeparatedPrefixLength = national.Length;
    }
  }
  return national;
}

ReadNumber Fail(ReadFailure failure) {
  return {.Failure = failure, .Number = {}, .Separated = false, .Form = WrittenForm::National};
}

NationalNumber SplitDigits(std::string_view digits, std::size_t prefixLength) {
  NationalNumber number;
  std::copy(digits.begin(), digits.end(), number.Digits.begin());
  number.Length = static_cast<std::uint8_t>(digits.size());
  number.PrefixLength = static_cast<std::uint8_t>(prefixLength);
  return number;
}

ReadNumber Split(std::string_view digits, std::size_t prefixLength,
                 const NationalDigits& national) {
  ReadNumber read;
  read.Number = SplitDigits(digits, prefixLength);
  read.Separated = national.SeparatedPrefixLength != 0;
  read.Form = national.Form;
  return read;
}

void AppendText(NationalNumber& number, std::string_view text) {
  std::copy(text.begin(), text.end(), number.Digits.begin() + number.Length);
  number.Length = static_cast<std::uint8_t>(number.Length + text.size());
}

std::string_view Finish(NumberText& buffer, std::size_t length) {
  return {buffer.data(), length};
}

std::string_view AllDigits(const NationalNumber& number) {
  return {number.Digits.data(), number.Length};
}

// The number under an old prefix, converted.
WholeConversion ConvertOld(const NationalNumber& old, WrittenForm form) {
  WholeConversion conversion;
  conversion.Outcome = Outcome::Converted;
  conversion.OldNumber = old;
  conversion.Form = form;
  const std::string_view prefix = old.Prefix();
  const std::string_view local = old.Local();
  NationalNumber& number = conversion.NewNumber;
  AppendText(number, FindRenumberingRow(prefix)->NewPrefix);
  number.PrefixLength = number.Length;
  // At most kMaxNationalDigits digits: the value fits and never saturates.
  AppendText(number, LeadDigitsFor(prefix, local));
  AppendText(number, local);
  conversion.NotToday = !IsValidToday(number);
  return conversion;
}

// A number that stays as it is, split as read.
WholeConversion Unchanged(Outcome outcome, const NationalNumber& number, WrittenForm form) {
  WholeConversion conversion;
  conversion.Outcome = outcome;
  conversion.OldNumber = number;
  conversion.NewNumber = number;
  conversion.Form = form;
  return conversion;
}

WholeConversion Refused(ReadFailure failure) {
  WholeConversion conversion;
  conversion.Failure = failure;
  return conversion;
}

// The two readings of a read number, and what they make of it.
WholeConversion Decide(const ReadNumber& read, const ReadOptions& options, bool mayRestoreZero) {
  const NationalNumber& number = read.Number;
  const std::string_view digits = AllDigits(number);
  // The old plan: an old prefix, as separated or else the longest, and a
  // local number of the old plan's lengths.
  std::size_t oldLength = 0;
  if (read.Separated) {
    if (FindRenumberingRow(number.Prefix()) != nullptr) oldLength = number.PrefixLength;
  } else {
    oldLength = LongestOldPrefix(digits);
  }
  const bool old =
      oldLength != 0 && digits.size() - oldLength >= kMinOldLocalDigits && digits[oldLength] != '0';
  // Today's plan: a whole number of it, unless the writer separated an old
  // prefix that is not today's ("091 5123456"). Other groupings do not
  // decide: "0412 652 064" is 041 2652064.
  const TodaysRange* today = FindTodaysNumber(digits);
  if (today != nullptr && read.Separated && today->PrefixLength != number.PrefixLength &&
      FindRenumberingRow(number.Prefix()) != nullptr) {
    today = nullptr;
  }
  if (old && today != nullptr && !options.AmbiguousAsOld) {
    if (options.AmbiguousAsMobile || (options.MarkedMobile && today->Type == NumberType::Mobile)) {
      return Unchanged(today->Type == NumberType::Mobile ? Outcome::Mobile : Outcome::AlreadyNew,
                       SplitDigits(digits, today->PrefixLength), read.Form);
    }
    WholeConversion conversion;
    conversion.Outcome = Outcome::Ambiguous;
    conversion.OldNumber = SplitDigits(digits, oldLength);
    conversion.Form = read.Form;
    conversion.TodaysType = today->Type;
    return conversion;
  }
  if (old) return ConvertOld(SplitDigits(digits, oldLength), read.Form);
  if (today != nullptr) {
    return Unchanged(today->Type == NumberType::Mobile ? Outcome::Mobile : Outcome::AlreadyNew,
                     SplitDigits(digits, today->PrefixLength), read.Form);
  }
  // A spreadsheet took the leading 0 for a number's and dropped it.
  if (mayRestoreZero && read.Form == WrittenForm::National && !digits.empty() &&
      digits.front() != '0' && digits.size() < kMaxNationalDigits) {
    ReadNumber again = read;
    again.Number = {};
    AppendText(again.Number, "0");
    AppendText(again.Number, digits);
    again.Number.PrefixLength =
        static_cast<std::uint8_t>(read.Separated ? number.PrefixLength + 1 : 0);
    if (!read.Separated) {
      const std::size_t length = LongestKnownPrefix(AllDigits(again.Number));
      if (length != 0 && length < again.Number.Length && again.Number.Digits[length] != '0') {
        again.Number.PrefixLength = static_cast<std::uint8_t>(length);
      }
    }
    const WholeConversion restored = Decide(again, options, false);
    if (restored.Outcome == Outcome::Converted || restored.Outcome == Outcome::Ambiguous) {
      if (options.RestoreZero) return restored;
      WholeConversion conversion;
      conversion.Outcome = Outcome::Unknown;
      conversion.Failure = ReadFailure::MissingLeadingZero;
      conversion.OldNumber = number;
      return conversion;
    }
  }
  // Neither plan reads the number as a whole: the prefix's class decides.
  const std::string_view prefix = number.Prefix();
  const PrefixClass kind = ClassifyPrefix(prefix);
  if (kind == PrefixClass::Unknown) {
    if (number.PrefixLength != 0 && FindTodaysPrefix(prefix) != nullptr) {
      return Refused(ReadFailure::WrongLength);
    }
    WholeConversion conversion;
    conversion.Outcome = Outcome::Unknown;
    conversion.OldNumber = number;
    conversion.Form = read.Form;
    return conversion;
  }
  if (number.Local().size() < kMinOldLocalDigits) return Refused(ReadFailure::LocalTooShort);
  if (kind == PrefixClass::Old) return ConvertOld(number, read.Form);
  return Unchanged(kind == PrefixClass::New ? Outcome::AlreadyNew : Outcome::Mobile, number,
                   read.Form);
}

}  // namespace

ReadNumber ReadWholeNumber(std::string_view text) {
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
    // Old local numbers never begin with 0; some of today's do ("031 0005032").
    if (digits[national.SeparatedPrefixLength] == '0' && FindTodaysNumber(digits) == nullptr) {
      return Fail(ReadFailure::Malformed);
    }
    return Split(digits, national.SeparatedPrefixLength, national);
  }
  const std::size_t prefixLength = LongestKnownPrefix(digits);
  if (prefixLength == 0) return Split(digits, 0, national);
  if (prefixLength == digits.size()) return Fail(ReadFailure::NoLocalNumber);
  // No local number begins with 0, so no prefix of the plan fits these digits.
  if (digits[prefixLength] == '0') return Split(digits, 0, national);
  return Split(digits, prefixLength, national);
}

WholeConversion ConvertWholeNumber(std::string_view text, const ReadOptions& options) {
  const ReadNumber read = ReadWholeNumber(text);
  if (read.Failure == ReadFailure::ForeignCountryCode) {
    WholeConversion conversion;
    conversion.Outcome = Outcome::Foreign;
    conversion.Failure = read.Failure;
    return conversion;
  }
  if (read.Failure != ReadFailure::None) return Refused(read.Failure);
  return Decide(read, options, true);
}

std::string_view OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Converted:
      return N_("converted");
    case Outcome::AlreadyNew:
      return N_("already-new");
    case Outcome::Mobile:
      return N_("mobile");
    case Outcome::Unknown:
      return N_("unknown");
    case Outcome::Ambiguous:
      return N_("ambiguous");
    case Outcome::Foreign:
      return N_("foreign");
    case Outcome::Unreadable:
      break;
  }
  return N_("unreadable");
}

std::string_view FailureReason(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::None:
      return "";
    case ReadFailure::Empty:
      return N_("empty");
    case ReadFailure::Letters:
      return N_("letters");
    case ReadFailure::TwoPlusSigns:
      return N_("two plus signs");
    case ReadFailure::NoLocalNumber:
      return N_("no local number");
    case ReadFailure::ForeignCountryCode:
      return N_("country code other than 421");
    case ReadFailure::TooManyDigits:
      return N_("too many digits");
    case ReadFailure::RangeOrExtension:
      return N_("a range or an extension, not one number");
    case ReadFailure::LocalTooShort:
      return N_("local number too short");
    case ReadFailure::WrongLength:
      return N_("wrong length for its prefix");
    case ReadFailure::MissingLeadingZero:
      return N_("an old number without its leading 0");
    case ReadFailure::Malformed:
      break;
  }
  return N_("malformed");
}

bool IsValidToday(const NationalNumber& number) {
  return FindTodaysNumber(AllDigits(number)) != nullptr;
}

std::string_view ReasonOf(Outcome outcome, ReadFailure failure) {
  if (outcome == Outcome::Ambiguous) return AmbiguousReason(NumberType::Mobile);
  if (outcome == Outcome::Unknown && failure == ReadFailure::None) return N_("unknown prefix");
  return FailureReason(failure);
}

std::string_view AmbiguousReason(NumberType today) {
  switch (today) {
    case NumberType::FixedLine:
      return N_("ambiguous: old number or fixed-line number of today");
    case NumberType::Mobile:
      break;
    case NumberType::TollFree:
      return N_("ambiguous: old number or toll-free number of today");
    case NumberType::PremiumRate:
      return N_("ambiguous: old number or premium-rate number of today");
    case NumberType::SharedCost:
      return N_("ambiguous: old number or shared-cost number of today");
    case NumberType::Voip:
      return N_("ambiguous: old number or VoIP number of today");
    case NumberType::Uan:
      return N_("ambiguous: old number or universal access number of today");
    case NumberType::Pager:
      return N_("ambiguous: old number or pager number of today");
  }
  return N_("ambiguous: old number or mobile number of today");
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

std::string_view FormatAsWritten(const NationalNumber& number, WrittenForm form,
                                 NumberText& buffer) {
  const std::string_view prefix = number.Prefix();
  if (form == WrittenForm::National || !prefix.starts_with('0')) {
    return FormatNational(number, buffer);
  }
  std::size_t length = 0;
  const auto put = [&](std::string_view text) {
    std::copy(text.begin(), text.end(), buffer.begin() + length);
    length += text.size();
  };
  put(form == WrittenForm::Plus ? "+" : "00");
  put(kCountryCode);
  put(" ");
  put(prefix.substr(1));
  put(" ");
  put(number.Local());
  return Finish(buffer, length);
}

}  // namespace renumbering
