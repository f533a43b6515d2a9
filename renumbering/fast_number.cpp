#include "renumbering/fast_number.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "renumbering/characters.h"
#include "renumbering/todays_plan.h"

namespace renumbering {

namespace {

std::size_t DigitsValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

std::size_t IndexOf(std::string_view prefix) {
  return kFastOffset[prefix.size()] + DigitsValue(prefix);
}

// kFastDecline | kFastReadingDeclines where the full reader's answer for
// "PREFIX LOCAL" of length
// digits in all hangs on the local number's digits, or splits the number at
// another prefix: a range of today's plan that fixes digits past the prefix,
// or whose prefix is of another length (unless the writer separated an old
// prefix, which is then the old plan's alone).
std::uint8_t ReadingFlags(std::string_view prefix, std::size_t length) {
  const bool old = FindRenumberingRow(prefix) != nullptr;
  for (const TodaysRange& range : TodaysPlan) {
    if (range.NationalLength != length || !LeadAdmits(range.Lead, prefix)) continue;
    if (range.PrefixLength != prefix.size()) {
      if (old) continue;
      return kFastDecline | kFastReadingDeclines;
    }
    if (LeadLength(range.Lead) > prefix.size()) return kFastDecline | kFastReadingDeclines;
  }
  return 0;
}

// For a converted number of length digits that begins with fixed (the new
// prefix and any lead digits): kFastWarn where it is in no range of today's
// plan, kFastTodayByDigits where that hangs on the local number's digits,
// else 0.
std::uint8_t ConvertedFlags(std::string_view fixed, std::size_t length) {
  bool some = false;
  for (const TodaysRange& range : TodaysPlan) {
    if (range.NationalLength != length || !LeadAdmits(range.Lead, fixed)) continue;
    if (LeadLength(range.Lead) > fixed.size()) return kFastTodayByDigits;
    some = true;
  }
  return some ? 0 : kFastWarn;
}

// LocalKey of digits (8 at most).
std::uint64_t KeyOf(std::string_view digits) {
  std::uint64_t key = 0;
  for (const char digit : digits) key = key << 8 | static_cast<unsigned char>(digit);
  return key;
}

std::array<FastPrefixEntry, kFastEntries> MakeEntries() {
  std::array<FastPrefixEntry, kFastEntries> table{};
  const auto put = [&table](std::string_view prefix, std::string_view newPrefix) {
    if (prefix.size() < kMinPrefix || prefix.size() > kMaxPrefix || prefix[0] != '0') return;
    FastPrefixEntry& entry = table[IndexOf(prefix)];
    // ClassifyPrefix's order: old before new before mobile.
    if (!entry.NewPrefix.empty()) return;
    // The answer depends on the prefix and the local number's length alone
    // (its first digit is never 0 here): the full reader's, for each length.
    for (std::size_t length = 1; length <= kFastMaxLocal; ++length) {
      const std::string text = std::string(prefix) + " " + std::string(length, '1');
      const WholeConversion conversion = ConvertWholeNumber(text);
      entry.ByLength[length] = {.Verdict = conversion.Outcome,
                                .Failure = conversion.Failure,
                                .TodaysType = conversion.TodaysType};
    }
    entry.NewPrefix = newPrefix;
    std::copy(newPrefix.begin(), newPrefix.end(), entry.National.begin());
    entry.National[newPrefix.size()] = ' ';
    entry.NationalLength = static_cast<std::uint8_t>(newPrefix.size() + 1);
    const std::string_view country = "+421";
    std::copy(country.begin(), country.end(), entry.E164.begin());
    std::copy(newPrefix.begin() + 1, newPrefix.end(), entry.E164.begin() + country.size());
    entry.E164Length = static_cast<std::uint8_t>(country.size() + newPrefix.size() - 1);
    for (const LocalNumberRule& rule : LocalNumberRules) {
      if (rule.OldPrefix != prefix) continue;
      FastPrefixEntry::LineBand& band = entry.Bands[entry.RuleCount];
      entry.Rules[entry.RuleCount++] = &rule;
      band.Above = rule.Above;
      band.Below = rule.Below;
      if (rule.LeadDigits.size() > sizeof band.Lead) {
        entry.LinesDecline = true;
        continue;
      }
      std::array<char, 4> lead{};
      std::copy(rule.LeadDigits.begin(), rule.LeadDigits.end(), lead.begin());
      std::memcpy(&band.Lead, lead.data(), lead.size());
      band.LeadLength = static_cast<std::uint16_t>(rule.LeadDigits.size());
    }
    // Converted numbers checked against today's plan, in each band and out.
    for (std::size_t length = 1; length <= kFastMaxLocal; ++length) {
      if (entry.ByLength[length].Verdict != Outcome::Converted) continue;
      for (std::size_t band = 0; band <= entry.RuleCount; ++band) {
        const std::string fixed = std::string(newPrefix) +
                                  std::string(band == 0 ? "" : entry.Rules[band - 1]->LeadDigits);
        entry.Flags[length][band] |= ConvertedFlags(fixed, fixed.size() + length);
      }
    }
  };
  for (const RenumberingRow& row : RenumberingTable) {
    put(row.OldPrefix, row.NewPrefix);
  }
  for (const std::string_view prefix : NewPrefixes) put(prefix, prefix);
  for (const std::string_view prefix : MobilePrefixes) put(prefix, prefix);
  // Every prefix: where today's plan decides beyond it; and today's
  // prefixes, every one of the digits some range's lead admits.
  static std::array<std::string, kFastEntries> names;  // the prefixes the entries point at
  std::size_t count = 1;                               // prefixes of the length
  for (std::size_t length = kMinPrefix; length <= kMaxPrefix; ++length) {
    count *= 10;
    for (std::size_t value = 0; value < count; ++value) {
      std::string prefix(length, '0');
      for (std::size_t at = length, rest = value; rest != 0; rest /= 10) {
        prefix[--at] = static_cast<char>('0' + rest % 10);
      }
      FastPrefixEntry& entry = table[IndexOf(prefix)];
      for (std::size_t local = 1; local <= kFastMaxLocal; ++local) {
        const std::uint8_t flags = ReadingFlags(prefix, length + local);
        for (std::uint8_t& band : entry.Flags[local]) band |= flags;
      }
      if (FindTodaysPrefix(prefix) == nullptr) continue;
      std::string& name = names[IndexOf(prefix)];
      name = std::move(prefix);
      put(name, name);
    }
  }
  for (FastPrefixEntry& entry : table) {
    for (std::size_t length = 0; length <= kFastMaxLocal; ++length) {
      const bool written = HasNewNumber(entry.ByLength[length].Verdict);
      for (std::uint8_t& flags : entry.Flags[length]) {
        if (written) flags |= kFastWritten;
        if (!written || (flags & kFastWarn) != 0) flags |= kFastListed;
      }
      entry.NoBandFlags[length] = entry.Flags[length][0];
    }
    for (std::size_t i = 0; i < entry.RuleCount; ++i) {
      // The band's local numbers, both ends excluded, have one length.
      const std::size_t length = std::to_string(entry.Bands[i].Above + 1).size();
      if (length != std::to_string(entry.Bands[i].Below - 1).size() || length > kFastMaxLocal) {
        entry.LinesDecline = true;
        continue;
      }
      FastPrefixEntry::LengthBand& byLength = entry.BandByLength[length];
      if (byLength.Rule != 0xFF) {
        entry.LinesDecline = true;  // a second band of the length
        continue;
      }
      // The ends as keys of local numbers of the length: an end of fewer
      // digits is below every one, of more digits above.
      const std::string above = std::to_string(entry.Bands[i].Above);
      const std::string below = std::to_string(entry.Bands[i].Below);
      byLength = {.Above = above.size() < length ? 0 : KeyOf(above),
                  .Below = below.size() > length ? UINT64_MAX : KeyOf(below),
                  .Lead = entry.Bands[i].Lead,
                  .LeadLength = static_cast<std::uint8_t>(entry.Bands[i].LeadLength),
                  .Rule = static_cast<std::uint8_t>(i),
                  .Flags = static_cast<std::uint8_t>(
                      entry.Flags[length][i + 1] |
                      (entry.ByLength[length].Verdict == Outcome::Ambiguous ? kFastAmbiguous : 0))};
    }
    for (std::size_t length = 0; length <= kFastMaxLocal; ++length) {
      if (entry.ByLength[length].Verdict == Outcome::Ambiguous)
        entry.NoBandFlags[length] |= kFastAmbiguous;
    }
    if (entry.LinesDecline) {
      for (std::uint8_t& flags : entry.NoBandFlags) flags |= kFastLinesDecline;
      for (FastPrefixEntry::LengthBand& band : entry.BandByLength) band.Flags |= kFastLinesDecline;
    }
  }
  return table;
}

}  // namespace

const std::array<FastPrefixEntry, kFastEntries> kFastPrefixEntries = MakeEntries();

namespace {

// Declined where the prefix does not begin with one 0 ("00" starts an
// international form), as ReadFastForm does; where a new prefix is not "0"
// and digits (its E.164 block is made of its national one); and where a
// converted number's national form could be the text as written (a reader
// of the table takes it for a change).
std::array<std::array<FastWord, kFastMaxLocal + 1>, kFastEntries> MakeWords() {
  std::array<std::array<FastWord, kFastMaxLocal + 1>, kFastEntries> table{};
  std::size_t count = 1;  // prefixes of the length
  for (std::size_t prefixLength = kMinPrefix; prefixLength <= kMaxPrefix; ++prefixLength) {
    count *= 10;
    for (std::size_t value = count / 10; value < count; ++value) {
      const std::size_t index = kFastOffset[prefixLength] + value;
      const FastPrefixEntry& entry = kFastPrefixEntries[index];
      // With its blank, as a text of the form has it.
      std::string written = "0";
      written += std::to_string(value);
      written += ' ';
      const bool e164Made = entry.NewPrefix.empty() ||
                            (entry.E164Length == entry.NationalLength + 2 &&
                             std::string_view(entry.E164.data(), entry.E164Length) ==
                                 std::string("+421") + std::string(entry.NewPrefix.substr(1)));
      const auto flagsOf = [&entry, e164Made](std::uint8_t flags) {
        const bool declines =
            entry.LinesDecline || !e164Made || (flags & (kFastDecline | kFastTodayByDigits)) != 0;
        return static_cast<std::uint8_t>((declines ? kFastWordDecline : 0) |
                                         ((flags & kFastWarn) != 0 ? kFastWordWarn : 0));
      };
      for (std::size_t length = 1; length <= kFastMaxLocal; ++length) {
        FastWord& word = table[index][length];
        std::copy(entry.National.begin(), entry.National.begin() + entry.NationalLength,
                  word.National.begin());
        word.NationalLength = entry.NationalLength;
        word.Verdict = entry.ByLength[length].Verdict;
        word.TodaysType = entry.ByLength[length].TodaysType;
        word.OutOfBand = flagsOf(entry.Flags[length][0]);
        std::size_t bands = 0;
        for (std::size_t i = 0; i < entry.RuleCount; ++i) {
          const FastPrefixEntry::LineBand& band = entry.Bands[i];
          const std::size_t first = std::to_string(band.Above + 1).size();
          const std::size_t last = std::to_string(band.Below - 1).size();
          if (first > length || last < length) continue;
          ++bands;
          // The ends as keys of local numbers of the length: an end of
          // fewer digits is below every one, of more digits above.
          const std::string above = std::to_string(band.Above);
          const std::string below = std::to_string(band.Below);
          word.Above = above.size() < length ? 0 : KeyOf(above);
          word.Below = below.size() > length ? UINT64_MAX : KeyOf(below);
          word.Lead = band.Lead;
          word.LeadLength = static_cast<std::uint8_t>(band.LeadLength);
          word.InBand = flagsOf(entry.Flags[length][i + 1]);
          // A band of several lengths, or two bands of one: TryFastRewrite's.
          if (first != last) word.OutOfBand = word.InBand = kFastWordDecline;
        }
        if (bands > 1) word.OutOfBand = word.InBand = kFastWordDecline;
        if (word.Verdict == Outcome::Converted) {
          std::string national(entry.NewPrefix);
          national += ' ';
          if (national == written) word.OutOfBand = kFastWordDecline;
          std::array<char, 4> lead;
          std::memcpy(lead.data(), &word.Lead, 4);
          national.append(lead.data(), word.LeadLength);
          if (national == written) {
            word.InBand = kFastWordDecline;
          }
        }
      }
    }
  }
  return table;
}

}  // namespace

const std::array<std::array<FastWord, kFastMaxLocal + 1>, kFastEntries> kFastWords = MakeWords();

namespace {

// The form at the start of bytes, up to the first byte after its digits.
// warningAside: declined only where the reading hangs on more.
inline FastForm ReadFastForm(std::string_view bytes, bool warningAside = false) {
  FastForm form;
  const char* p = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 4 || p[0] != '0' || !IsDigit(p[1]) || p[1] == '0') return form;
  // The prefix's index (kFastOffset[length] + value) as its digits are read.
  std::size_t blank = 2;
  std::size_t value = static_cast<std::size_t>(p[1] - '0');
  while (blank < kMaxPrefix && IsDigit(p[blank])) {
    value = value * 10 + static_cast<std::size_t>(p[blank] - '0');
    ++blank;
  }
  if (blank + 1 >= size || p[blank] != ' ' || !IsDigit(p[blank + 1]) || p[blank + 1] == '0') {
    return form;
  }
  // One digit past the longest form tells a longer number apart.
  const std::size_t limit = std::min(size, kMaxFastForm + 1);
  std::uint64_t local = 0;
  std::size_t end = blank + 1;
  while (end < limit && IsDigit(p[end])) {
    local = local * 10 + static_cast<std::uint64_t>(p[end] - '0');
    ++end;
  }
  if (end > kMaxFastForm) return form;
  form.Used = end;
  form.Entry = &kFastPrefixEntries[kFastOffset[blank] + value];
  form.Prefix = bytes.substr(0, blank);
  form.Local = bytes.substr(blank + 1, end - blank - 1);
  form.Verdict = form.Entry->ByLength[form.Local.size()].Verdict;
  form.Failure = form.Entry->ByLength[form.Local.size()].Failure;
  std::size_t band = 0;
  for (std::size_t i = 0; i < form.Entry->RuleCount; ++i) {
    if (InBand(*form.Entry->Rules[i], local)) {
      form.LeadDigits = form.Entry->Rules[i]->LeadDigits;
      band = i + 1;
      break;
    }
  }
  form.Flags = form.Entry->Flags[form.Local.size()][band];
  if ((form.Flags & (warningAside ? kFastReadingDeclines : kFastDecline)) != 0) form.Used = 0;
  if ((form.Flags & kFastTodayByDigits) != 0 &&
      FastNotValidToday(*form.Entry, form.LeadDigits.data(), form.LeadDigits.size(), form.Local)) {
    form.Flags |= kFastWarn;
  }
  return form;
}

// The form, and nothing else in text.
inline FastForm ReadWholeFastForm(std::string_view text, bool warningAside = false) {
  FastForm form = ReadFastForm(text, warningAside);
  if (form.Used != text.size()) form.Used = 0;
  return form;
}

void Put(NationalNumber& number, std::string_view text) {
  std::copy(text.begin(), text.end(), number.Digits.begin() + number.Length);
  number.Length = static_cast<std::uint8_t>(number.Length + text.size());
}

// memcpy, which an empty view (no lead digits) must not reach with its null data.
char* Copy(char* out, std::string_view text) {
  if (text.empty()) return out;
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The new number of a known prefix, written to out: national or E.164.
char* WriteNumber(const FastForm& form, bool e164, char* out) {
  char* end = out;
  if (e164) {
    end = Copy(end, "+421");
    end = Copy(end, form.Entry->NewPrefix.substr(1));
  } else {
    end = Copy(end, form.Entry->NewPrefix);
    *end++ = ' ';
  }
  end = Copy(end, form.LeadDigits);
  return Copy(end, form.Local);
}

// In this file, where it is inlined.
WholeConversion ConversionOf(const FastForm& form) {
  WholeConversion conversion;
  conversion.Outcome = form.Verdict;
  conversion.Failure = form.Failure;
  conversion.TodaysType = form.Entry->ByLength[form.Local.size()].TodaysType;
  if (conversion.Outcome == Outcome::Unreadable) return conversion;
  Put(conversion.OldNumber, form.Prefix);
  conversion.OldNumber.PrefixLength = static_cast<std::uint8_t>(form.Prefix.size());
  Put(conversion.OldNumber, form.Local);
  if (!HasNewNumber(conversion.Outcome)) return conversion;
  NationalNumber& number = conversion.NewNumber;
  Put(number, form.Entry->NewPrefix);
  number.PrefixLength = number.Length;
  Put(number, form.LeadDigits);
  Put(number, form.Local);
  conversion.NotToday = conversion.Outcome == Outcome::Converted && (form.Flags & kFastWarn) != 0;
  return conversion;
}

}  // namespace

bool FastNotValidToday(const FastPrefixEntry& entry, const char* lead, std::size_t leadLength,
                       std::string_view local) {
  std::array<char, kMaxNewNationalDigits> digits;
  const std::size_t length = entry.NewPrefix.size() + leadLength + local.size();
  if (length > digits.size()) return true;  // longer than any number of today's plan
  char* out = Copy(digits.data(), entry.NewPrefix);
  out = Copy(out, {lead, leadLength});
  Copy(out, local);
  return FindTodaysNumber({digits.data(), length}) == nullptr;
}

WholeConversion FastFormConversion(const FastForm& form) {
  return ConversionOf(form);
}

bool TryFastConversion(std::string_view text, WholeConversion& conversion) {
  const FastForm form = ReadWholeFastForm(text);
  if (form.Used == 0) return false;
  conversion = ConversionOf(form);
  return true;
}

bool TryFastValueConversion(std::string_view text, WholeConversion& conversion) {
  // "PREFIX LOCAL" read in place, the most common value.
  if (TryFastConversion(text, conversion)) return true;
  // "+421 " or "00421 " before a number of the form without its leading 0:
  // read as the national number, written as it came.
  WrittenForm written = WrittenForm::National;
  std::string_view national = text;
  for (const auto& [code, form] :
       {std::pair{std::string_view("+421 "), WrittenForm::Plus},
        std::pair{std::string_view("00421 "), WrittenForm::DoubleZero}}) {
    if (text.starts_with(code)) {
      written = form;
      national = text.substr(code.size());
    }
  }
  // The text as "PREFIX LOCAL": at most the longest form, with the brackets.
  std::array<char, kMaxFastForm + 2> form{};
  std::size_t size = 0;
  if (written != WrittenForm::National) form[size++] = '0';
  if (national.size() < 3 || national.size() > form.size() - size) return false;
  if (written == WrittenForm::National && national[0] == '(') {
    const std::size_t close = national.find(')');
    if (close == std::string_view::npos || close > kMaxPrefix + 1 || close + 1 >= national.size() ||
        national[close + 1] != ' ') {
      return false;
    }
    // "(0814) 20001": the digits in the brackets, then the rest as it is.
    size = static_cast<std::size_t>(std::copy(national.begin() + 1,
                                              national.begin() + static_cast<std::ptrdiff_t>(close),
                                              form.begin()) -
                                    form.begin());
    national.remove_prefix(close + 1);
  }
  const std::size_t prefixAt = written == WrittenForm::National ? size : 0;
  size = static_cast<std::size_t>(std::copy(national.begin(), national.end(),
                                            form.begin() + static_cast<std::ptrdiff_t>(size)) -
                                  form.begin());
  // "0814/20001", "0814-20001": the mark after the prefix as the blank.
  std::size_t end = prefixAt;
  while (end < size && end - prefixAt <= kMaxPrefix && IsDigit(form[end])) ++end;
  if (end < size && (form[end] == '/' || form[end] == '-')) form[end] = ' ';
  // A conversion's reader asks whether its new number is one of today's.
  const FastForm read = ReadWholeFastForm({form.data(), size}, true);
  if (read.Used == 0) return false;
  conversion = ConversionOf(read);
  if (conversion.Outcome != Outcome::Unreadable) conversion.Form = written;
  return true;
}

FastRewrite TryFastRewrite(std::string_view text, bool e164, char* out) {
  const FastForm form = ReadWholeFastForm(text);
  if (form.Used == 0) return {};
  const Outcome outcome = form.Verdict;
  if (!HasNewNumber(outcome)) {
    return {.Decided = true,
            .Outcome = outcome,
            .Length = 0,
            .TodaysType = form.Entry->ByLength[form.Local.size()].TodaysType};
  }
  return {.Decided = true,
          .Outcome = outcome,
          .Length = static_cast<std::size_t>(WriteNumber(form, e164, out) - out),
          .NotValidToday = (form.Flags & kFastWarn) != 0};
}

}  // namespace renumbering
