// prevod's texts for people through gettext: the English source in the code,
// the translations in po/, chosen by the user's locale (LANGUAGE, LC_ALL,
// LC_MESSAGES). What scripts read is never translated.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "renumbering/message_mark.h"

namespace prevod {

// Takes the user's locale for messages; numbers in messages follow its
// LC_NUMERIC, nothing else of the program does.
void StartTranslation();

// The translation of a source text (the text itself where there is none).
std::string_view Translate(const char* text);

// One of two source forms chosen for count, translated with the language's
// plural forms, "{}" replaced by count (CountText).
std::string TranslateCount(const char* singular, const char* plural, std::uint64_t count);

// The translation of a text given as a view (a reason of the core's). Each
// text is looked up once per thread: diagnostics ask for the same few
// reasons millions of times. The view lasts as long as the thread (or,
// untranslated, as text).
std::string_view TranslateView(std::string_view text);

// A form with "{}" replaced by value.
std::string WithValue(std::string_view form, std::string_view value);

// value with one decimal, its decimal point the user's (LC_NUMERIC).
std::string DecimalText(double value);

// count with its digits grouped as the user's LC_NUMERIC groups them (not
// under C: "1234567"; Slovak: "1 234 567", U+202F between the groups).
std::string CountText(std::uint64_t count);

// A text for people, translated when it is read.
class Message {
 public:
  constexpr Message(const char* text) : text_(text) {}  // NOLINT: a text is a message
  operator std::string_view() const { return Translate(text_); }
  const char* Source() const { return text_; }

 private:
  const char* text_;
};

// A count with its noun, "{} line" or "{} lines", in the language's forms.
struct CountMessage {
  const char* One;
  const char* Many;
  std::string Of(std::uint64_t count) const { return TranslateCount(One, Many, count); }
};

std::ostream& operator<<(std::ostream& out, Message message);
std::string operator+(const std::string& left, Message right);
std::string operator+(Message left, const std::string& right);

}  // namespace prevod
