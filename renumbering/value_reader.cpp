/*
 * Takes a tel: URI apart, converts its number and puts it together again. SplitTelUri yields views
 * into the caller's text, which must outlive them; ConvertTelUri reads the number through
 * ConvertValue, and RewrittenTelUri sets the new one between the untouched scheme and rest.
 */
#include "renumbering/value_reader.h"

#include <algorithm>

namespace renumbering {

bool StartsWithTelScheme(std::string_view text) {
  if (text.size() < kTelScheme.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(kTelScheme.begin(), kTelScheme.end(), text.begin(),
                    [&](char scheme, char c) { return scheme == lower(c); });
}

TelUri SplitTelUri(std::string_view value) {
  const std::string_view afterScheme = value.substr(kTelScheme.size());
  // Without a ';' find gives npos, which min cuts to the full size, leaving Rest empty.
  const std::size_t parameters = std::min(afterScheme.find(';'), afterScheme.size());
  return {value.substr(0, kTelScheme.size()), afterScheme.substr(0, parameters),
          afterScheme.substr(parameters)};
}

std::optional<WholeConversion> ConvertTelUri(const TelUri& uri, const ReadOptions& options) {
  std::string number(uri.Number);
  // Lex refuses doubled, leading or trailing marks but takes blanks there.
  std::replace_if(
      number.begin(), number.end(), [](char c) { return c == '-' || c == '.'; }, ' ');
  if (number.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return ConvertValue(number, options);
}

std::string_view FormatInUri(const NationalNumber& number, bool international, std::string_view old,
                             NumberText& buffer) {
  if (international) return FormatE164(number, buffer);
  const std::string_view national = FormatNational(number, buffer);
  // For "0814.20001" this is 4, the index of the '.'.
  const std::size_t digits = std::min(old.find_first_not_of("0123456789"), old.size());
  const bool own = digits > 0 && digits < old.size() && (old[digits] == '-' || old[digits] == '.');
  // FormatNational's view lies in buffer, so overwriting its blank, at index 3 after "037",
  // changes the returned text too.
  buffer[number.PrefixLength] = own ? old[digits] : '-';
  return national;
}

std::string RewrittenTelUri(const TelUri& uri, const WholeConversion& conversion) {
  NumberText buffer;
  std::string written(uri.Scheme);
  written.append(
      FormatInUri(conversion.NewNumber, uri.Number.starts_with('+'), uri.Number, buffer));
  written.append(uri.Rest);
  return written;
}

}  // namespace renumbering
