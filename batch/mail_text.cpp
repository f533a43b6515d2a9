/*
 * Recognizes a mail by its header block, tracks which of its lines belong to quoted-printable
 * bodies, and breaks lines that are too long for one. BeginsWithMailHeaders looks only at the
 * start of a text and keeps nothing. MailReader carries state from line to line: the headers set
 * the encoding and the open boundaries that its answers in the body rest on, so it needs each line
 * once and in order. BreakQuotedPrintable works on one line alone.
 */
#include "batch/mail_text.h"

#include <algorithm>
#include <array>

namespace batch {

namespace {

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Changes ASCII letters only and keeps the length, so an offset found in the result is valid in
// the original; Boundary relies on that.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  return lower;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "Name: value": a name of printable ASCII but ":", then ":". Where it is
// one, the name's length.
std::size_t FieldNameLength(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return 0;
  const bool printable =
      std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                  [](char c) { return c > ' ' && c < '\x7F'; });
  return printable ? colon : 0;
}

constexpr std::array<std::string_view, 6> kMailOnlyFields = {
    "from", "date", "message-id", "mime-version", "received", "return-path"};

// The boundary parameter of a multipart Content-Type, or empty.
std::string Boundary(std::string_view type) {
  const std::string lower = Lower(type);
  if (!Trimmed(lower).starts_with("multipart/")) return {};
  const std::size_t at = lower.find("boundary=");
  if (at == std::string::npos) return {};
  // Cut from type, not from the lowered copy, since InQuotedPrintable compares boundaries case for
  // case.
  std::string_view value = type.substr(at + 9);
  if (value.starts_with('"')) {
    value.remove_prefix(1);
    return std::string(value.substr(0, value.find('"')));
  }
  return std::string(Trimmed(value.substr(0, value.find_first_of("; \t"))));
}

}  // namespace

bool BeginsWithMailHeaders(std::string_view text) {
  bool first = true;
  bool mailField = false;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return false;  // the block does not end here
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Lines shaped like fields are not enough: "Note: x" and an empty line give false, with "From:
    // y" among them true.
    if (line.empty()) return !first && mailField;
    if (IsBlank(line.front())) {
      if (first) return false;
      continue;  // a field continued
    }
    const std::size_t name = FieldNameLength(line);
    if (name == 0) return false;
    const std::string lower = Lower(line.substr(0, name));
    mailField = mailField || std::find(kMailOnlyFields.begin(), kMailOnlyFields.end(), lower) !=
                                 kMailOnlyFields.end();
    first = false;
  }
  return false;
}

bool MailReader::InQuotedPrintable(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (where_ == Where::Headers) {
    const bool continued = !line.empty() && IsBlank(line.front());
    if (continued) {
      field_.append(line);
      return false;
    }
    // The field before this line is whole.
    const std::size_t name = FieldNameLength(field_);
    // A field is evaluated only once the next line shows that it does not continue, so the empty
    // line after the headers completes the last one before EndHeaders uses it. On the first line
    // field_ is empty and name is 0.
    if (name != 0) {
      const std::string lower = Lower(std::string_view(field_).substr(0, name));
      const std::string_view value = Trimmed(std::string_view(field_).substr(name + 1));
      if (lower == "content-type") type_ = value;
      if (lower == "content-transfer-encoding") {
        quotedPrintable_ = Lower(value) == "quoted-printable";
      }
    }
    field_ = line;
    if (line.empty()) EndHeaders();
    return false;
  }
  const std::string_view trimmed = Trimmed(line);
  // Innermost first. With "a" and "b" open, "--a" closes "b" even without its end line, and
  // "--a--" closes both.
  for (std::size_t i = boundaries_.size(); i-- > 0;) {
    const std::string& boundary = boundaries_[i];
    if (!trimmed.starts_with("--") || trimmed.substr(2, boundary.size()) != boundary) continue;
    // Anything else after the boundary is no match: with "a" innermost and "ab" around it, "--ab"
    // leaves "b" here and the search goes on outwards.
    const std::string_view after = trimmed.substr(2 + boundary.size());
    if (after.empty()) {  // a part's headers follow
      boundaries_.resize(i + 1);
      where_ = Where::Headers;
      field_.clear();
      return false;
    }
    if (after == "--") {  // the multipart ends: its epilogue is no part
      boundaries_.resize(i);
      bodyQuotedPrintable_ = false;
      return false;
    }
  }
  return bodyQuotedPrintable_;
}

void MailReader::EndHeaders() {
  const std::string boundary = Boundary(type_);
  // A multipart's preamble is no part; its parts have headers of their own.
  if (!boundary.empty()) boundaries_.push_back(boundary);
  bodyQuotedPrintable_ = boundary.empty() && quotedPrintable_;
  where_ = Where::Body;
  field_.clear();
  // The next part may declare neither field and must not inherit these.
  type_.clear();
  quotedPrintable_ = false;
}

void BreakQuotedPrintable(std::string_view line, std::string_view ending, std::string& out) {
  // A blank this near the end of a piece is where it ends.
  constexpr std::size_t kLookBack = 20;
  while (line.size() > kMaxQuotedPrintableLine) {
    // A piece is at most 75 bytes and the "=". 77 plain letters come out as 75 and 2; 76 stay
    // whole.
    const std::size_t limit = kMaxQuotedPrintableLine - 1;  // room for "="
    std::size_t cut = limit;
    // k runs from 75 down to 56, and the cut falls after the blank, which stays on the earlier
    // piece.
    for (std::size_t k = limit; k + kLookBack > limit && k > 1; --k) {
      if (IsBlank(line[k - 1])) {
        cut = k;
        break;
      }
    }
    // Not inside "=XX", nor inside a character.
    if (line[cut - 1] == '=') {
      // An escape that begins at index 74 moves the cut from 75 to 74, one that begins at 73 moves
      // it to 73: its three characters go to the next piece together.
      cut -= 1;
    } else if (line[cut - 2] == '=') {
      cut -= 2;
    }
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out.push_back('=');
    out.append(ending);
    line.remove_prefix(cut);
  }
  out.append(line);
}

}  // namespace batch
