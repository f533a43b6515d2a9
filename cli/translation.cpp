#include "cli/translation.h"

#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "batch/types.h"

namespace prevod {

namespace {

constexpr const char* kDomain = "prevod";

// The user's LC_NUMERIC, apart from the program's own (C).
locale_t userNumeric = nullptr;

// False under the C and POSIX locales, where every text is its source: the
// catalogue is not asked, since a look-up takes a lock and diagnostics are
// formatted on every worker at once.
bool translating = false;

// The catalogues stand in share/locale beside the program's bin/ (in the
// build folder: share/locale beside cli/), so an installed and a built prevod
// each find their own.
std::string LocaleFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return (program.parent_path().parent_path() / "share" / "locale").string();
  return PRECISLOVANIE_LOCALE_DIR;
}

}  // namespace

void StartTranslation() {
  // LC_CTYPE too: the system's own messages (strerror) come in the user's
  // characters, not as '?'.
  const char* messages = setlocale(LC_MESSAGES, "");
  const std::string_view name = messages != nullptr ? messages : "C";
  translating = name != "C" && name != "POSIX";
  setlocale(LC_CTYPE, "");
  bindtextdomain(kDomain, LocaleFolder().c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
  userNumeric = newlocale(LC_NUMERIC_MASK, "", nullptr);
}

std::string_view Translate(const char* text) {
  if (*text == '\0') return {};  // "" would give the catalogue's header
  if (!translating) return text;
  return dgettext(kDomain, text);
}

std::string_view TranslateView(std::string_view text) {
  if (!translating) return text;
  // Source and translation; a deque keeps them in place as it grows.
  thread_local std::deque<std::pair<std::string, std::string>> known;
  for (const auto& [source, translation] : known) {
    if (source == text) return translation;
  }
  std::string source(text);
  std::string translation(Translate(source.c_str()));
  // A reason outside the core's few is translated each time.
  constexpr std::size_t kKnownTexts = 64;
  if (known.size() == kKnownTexts) {
    thread_local std::string once;
    once = std::move(translation);
    return once;
  }
  return known.emplace_back(std::move(source), std::move(translation)).second;
}

std::string TranslateCount(const char* singular, const char* plural, std::uint64_t count) {
  const char* form = !translating
                         ? (count == 1 ? singular : plural)
                         : dngettext(kDomain, singular, plural, static_cast<unsigned long>(count));
  return WithValue(form, CountText(count));
}

std::string WithValue(std::string_view form, std::string_view value) {
  return batch::Filled(form, {std::string(value)});
}

std::string DecimalText(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f", value);
  std::string result(text.data());
  if (userNumeric) {
    const std::string_view point = nl_langinfo_l(RADIXCHAR, userNumeric);
    if (const std::size_t dot = result.find('.'); dot != std::string::npos && !point.empty()) {
      result.replace(dot, 1, point);
    }
  }
  return result;
}

std::string CountText(std::uint64_t count) {
  std::string digits = std::to_string(count);
  if (!userNumeric) return digits;
  const std::string_view separator = nl_langinfo_l(THOUSEP, userNumeric);
  const char* grouping = nl_langinfo_l(GROUPING, userNumeric);
  if (separator.empty() || grouping == nullptr) return digits;
  // Each byte of grouping a group's size from the right, the last one
  // repeated; CHAR_MAX (or none) ends the grouping.
  std::vector<std::string_view> groups;
  std::string_view rest = digits;
  while (!rest.empty()) {
    const char size = *grouping;
    const std::size_t take = size <= 0 || size == CHAR_MAX
                                 ? rest.size()
                                 : std::min(rest.size(), static_cast<std::size_t>(size));
    groups.push_back(rest.substr(rest.size() - take));
    rest.remove_suffix(take);
    if (size > 0 && grouping[1] != '\0') ++grouping;
  }
  std::string text;
  for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
    if (!text.empty()) text += separator;
    text += *group;
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, Message message) {
  return out << std::string_view(message);
}

std::string operator+(const std::string& left, Message right) {
  std::string text = left;
  text += std::string_view(right);
  return text;
}

std::string operator+(Message left, const std::string& right) {
  std::string text(std::string_view{left});
  text += right;
  return text;
}

}  // namespace prevod
