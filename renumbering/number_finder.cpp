#include "renumbering/number_finder.h"

#include "renumbering/characters.h"

namespace renumbering {

namespace {

// The characters of a number: their length in bytes, or 0 for any other.
std::size_t NumberCharacterLength(std::string_view text, std::size_t i) {
  const NumberCharacter c = CharacterAt(text, i);
  return c.Is == CharacterKind::Other ? 0 : c.Length;
}

bool CanStart(char c) {
  return IsDigit(c) || c == '+' || c == '(';
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

// A run of number characters from a character that can start one, cut at a
// "+" after its start and at the first bracket that does not pair up, and
// trimmed to end at a digit or ")".
bool NumberFinder::NextCandidate(std::size_t& begin, std::size_t& end) {
  while (at_ < text_.size()) {
    if (StopAt(at_)) return false;
    if (!CanStart(text_[at_])) {
      ++at_;
      continue;
    }
    const std::size_t start = at_;
    std::size_t open = std::string_view::npos;
    std::size_t cut = std::string_view::npos;  // where the run stops short
    std::size_t lastSolid = start;             // just past the last digit or ")"
    std::size_t i = start;
    while (i < text_.size()) {
      if (StopAt(i)) return false;
      const std::size_t length = NumberCharacterLength(text_, i);
      if (length == 0) break;
      const char c = text_[i];
      const bool opensRun = i == start || (i == start + 1 && text_[start] == '(');
      if (c == '+' && !opensRun) break;
      if (c == '(') {
        if (open != std::string_view::npos) {
          cut = open;
          break;
        }
        open = i;
      } else if (c == ')') {
        if (open == std::string_view::npos) {
          cut = i;
          break;
        }
        open = std::string_view::npos;
      }
      i += length;
      if (IsDigit(c) || c == ')') lastSolid = i;
    }
    if (cut == std::string_view::npos && open != std::string_view::npos) cut = open;
    std::size_t stop = i;
    if (cut != std::string_view::npos) {
      stop = cut;
      // The digits and ")" before the cut.
      lastSolid = start;
      for (std::size_t j = start; j < stop; ++j) {
        if (IsDigit(text_[j]) || text_[j] == ')') lastSolid = j + 1;
      }
      // Past the bracket that did not pair up: what follows it may be a number.
      at_ = cut + 1;
    } else {
      at_ = i == start ? start + 1 : i;
    }
    if (lastSolid <= start) continue;
    std::size_t digits = 0;
    for (std::size_t j = start; j < lastSolid; ++j) digits += IsDigit(text_[j]) ? 1 : 0;
    if (digits < kMinFoundDigits) continue;
    begin = start;
    end = lastSolid;
    return true;
  }
  return false;
}

// Running text: nothing glued to the number that would make it part of
// something else (a word, an ID, an amount, a date, a range).
bool NumberFinder::StandsApart(std::size_t begin, std::size_t end) const {
  if (begin > 0) {
    const char before = text_[begin - 1];
    const bool apart = IsAsciiSpace(before) ||
                       std::string_view("([{\"'`:;,=>*|").find(before) != std::string_view::npos ||
                       SeparatorBefore(text_, begin, encoding_) != 0;
    if (!apart) return false;
  }
  if (end < text_.size()) {
    const char after = text_[end];
    const bool apart = IsAsciiSpace(after) ||
                       std::string_view(")]}\"'`;,.:<!?*|").find(after) != std::string_view::npos ||
                       SeparatorAfter(text_, end, encoding_) != 0;
    if (!apart) return false;
    // "087 400,50", "0814 20001.5"
    if ((after == ',' || after == '.') && end + 1 < text_.size() && IsDigit(text_[end + 1])) {
      return false;
    }
  }
  const std::string_view number = text_.substr(begin, end - begin);
  std::size_t first = 0;
  if (number[first] == '(') ++first;
  if (first >= number.size() || (number[first] != '0' && number[first] != '+')) return false;
  std::size_t dots = 0;
  for (const char c : number) dots += c == '.' ? 1 : 0;
  return dots <= 1;
}

bool NumberFinder::Next(FoundNumber& found) {
  if (done_) return false;
  std::size_t begin = 0;
  std::size_t end = 0;
  while (NextCandidate(begin, end)) {
    const std::string_view candidate = text_.substr(begin, end - begin);
    if (mode_ == FindMode::Text) {
      if (!StandsApart(begin, end)) continue;
      const auto strictForm = [](std::string_view text) {
        const ReadNumber read = ReadWholeNumber(text);
        return read.Failure == ReadFailure::ForeignCountryCode ||
               (read.Failure == ReadFailure::None &&
                (read.Separated || read.Form == WrittenForm::Plus));
      };
      if (!strictForm(candidate)) {
        // Brackets around the number, not a part of it: "(0814 20001)".
        const bool bracketed =
            candidate.size() > 2 && candidate.front() == '(' && candidate.back() == ')';
        if (!bracketed || !strictForm(candidate.substr(1, candidate.size() - 2))) continue;
        ++begin;
        --end;
      }
      const WholeConversion conversion =
          ConvertWholeNumber(text_.substr(begin, end - begin), options_);
      if (conversion.Outcome == Outcome::Unknown || conversion.Outcome == Outcome::Unreadable) {
        continue;
      }
      found = {begin, end, conversion};
      return true;
    }
    // Glued to a word ("0814 20001x", "č0814 20001") or to a plus sign
    // ("++421 ..."): a typo or a code, not a number to take apart from it.
    // A no-break space, typographic quotes or a dash are no part of a word.
    const bool gluedBefore =
        begin > 0 &&
        ((IsWordByte(text_[begin - 1]) && SeparatorBefore(text_, begin, encoding_) == 0) ||
         text_[begin - 1] == '+');
    const bool gluedAfter =
        end < text_.size() && IsWordByte(text_[end]) && SeparatorAfter(text_, end, encoding_) == 0;
    if (gluedBefore || gluedAfter) continue;
    foundAny_ = true;
    found = {begin, end, ConvertWholeNumber(candidate, options_)};
    return true;
  }
  done_ = true;
  if (mode_ == FindMode::Value && !foundAny_ && !stopped_) {
    // No number in it: the value read whole, its blanks aside.
    const std::string_view core = TrimBlanks(text_);
    const std::size_t coreBegin =
        core.empty() ? 0 : static_cast<std::size_t>(core.data() - text_.data());
    found = {coreBegin, coreBegin + core.size(), ConvertWholeNumber(core, options_)};
    return true;
  }
  return false;
}

}  // namespace renumbering
