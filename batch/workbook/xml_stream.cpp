/*
 * Cuts XML into tokens from a chunked reader or a whole text, checks their form and nesting, and
 * copies the source bytes unchanged to a sink except where the caller swaps a stretch. Next loops
 * over Scan, which cuts one token at pos_, and Fill, which passes finished bytes on and reads
 * more. The offsets pos_, written_, holdFrom_ and base_ count from the start of the input; base_
 * is that of the first byte in buffer_. To change a stretch, call Hold, read on with Next, then
 * call Replace or Release. The free functions read attributes and decode or escape text.
 */
#include "batch/workbook/xml_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace batch::workbook {

namespace {

// The inflater hands out 64 KiB at a time.
constexpr std::size_t kReadBytes = 64 * 1024;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Bit 1: a name may start with it; bit 2: a name may hold it.
constexpr std::array<std::uint8_t, 256> kNameBytes = [] {
  std::array<std::uint8_t, 256> table{};
  // An int counter, since an 8-bit one would wrap to 0 and never reach 256.
  for (int c = 0; c < 256; ++c) {
    const bool start =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    const bool inside = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
    table[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>((start ? 1 : 0) | (inside ? 2 : 0));
  }
  return table;
}();

bool IsNameStart(char c) {
  // The cast matters: where char is signed, a byte such as 0xC3 is negative and would index
  // outside the table.
  return kNameBytes[static_cast<unsigned char>(c)] & 1;
}

bool IsNameChar(char c) {
  return kNameBytes[static_cast<unsigned char>(c)] & 2;
}

[[noreturn]] void Bad(const char* form, std::vector<std::string> values = {}) {
  throw XmlError(MessageForm{form, std::move(values)});
}

// The length of the name at the start of text (0: none).
std::size_t NameLength(std::string_view text) {
  if (text.empty() || !IsNameStart(text[0])) return 0;
  std::size_t n = 1;
  while (n < text.size() && IsNameChar(text[n])) ++n;
  return n;
}

// Expects a code already checked by Reference. For example, 0x20AC takes the three-byte branch and
// gives E2 82 AC.
void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The reference at the start of text ("&...;"): its length, and its
// character appended to out where out is given.
std::size_t Reference(std::string_view text, std::string* out) {
  const std::size_t semicolon = text.find(';', 1);
  if (semicolon == std::string_view::npos || semicolon > 12)
    Bad(N_("not well-formed XML: a bad reference"));
  const std::string_view body = text.substr(1, semicolon - 1);
  char named = 0;
  if (body == "lt") named = '<';
  if (body == "gt") named = '>';
  if (body == "amp") named = '&';
  if (body == "quot") named = '"';
  if (body == "apos") named = '\'';
  if (named != 0) {
    if (out) *out += named;
    return semicolon + 1;
  }
  // The size test comes first because body[1] is read just below.
  if (body.size() < 2 || body[0] != '#')
    Bad(N_("not well-formed XML: an unknown entity &{};"), {std::string(body)});
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) Bad(N_("not well-formed XML: a bad character reference"));
  std::uint32_t code = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      Bad(N_("not well-formed XML: a bad character reference"));
    }
    code = code * (hex ? 16 : 10) + digit;
    // Checked after each digit, so code is at most 0x10FFFF before the next multiplication and
    // cannot overflow 32 bits.
    if (code > 0x10FFFF) Bad(N_("not well-formed XML: a character reference past U+10FFFF"));
  }
  // Leaves out the control characters other than tab, line feed and carriage return, the
  // surrogates D800 to DFFF, and FFFE and FFFF.
  const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       code >= 0x10000;
  if (!allowed) Bad(N_("not well-formed XML: a reference to a character XML does not allow"));
  if (out) AppendUtf8(code, *out);
  return semicolon + 1;
}

// Character data or an attribute value: every & starts a good reference,
// and (inside < >) no < appears.
void CheckCharacterData(std::string_view raw) {
  std::size_t at = 0;
  for (;;) {
    const void* amp = std::memchr(raw.data() + at, '&', raw.size() - at);
    if (!amp) return;
    at = static_cast<std::size_t>(static_cast<const char*>(amp) - raw.data());
    at += Reference(raw.substr(at), nullptr);
  }
}

}  // namespace

XmlStream::XmlStream(Reader reader, Sink* out) : reader_(std::move(reader)), out_(out) {}

// ended_ starts true, so Fill returns false at once and Scan is told from the first call that no
// more bytes will come. A fragment may have text, CDATA or several elements at its top level, or
// no element at all.
XmlStream::XmlStream(std::string_view whole, bool fragment)
    : fragment_(fragment), whole_(whole), inMemory_(true), ended_(true) {}

// Sends the bytes from written_ up to end to the sink and moves written_ there. An end at or
// before written_ does nothing, so no byte goes out twice. Without a sink written_ still advances,
// which lets Fill drop the bytes.
void XmlStream::Pass(std::uint64_t end) {
  if (end <= written_) return;
  if (out_) {
    const std::string_view view = inMemory_ ? whole_ : std::string_view(buffer_);
    out_->Write(view.substr(static_cast<std::size_t>(written_ - base_),
                            static_cast<std::size_t>(end - written_)));
  }
  written_ = end;
}

bool XmlStream::Fill() {
  if (inMemory_ || ended_) return false;
  // With nothing held, all bytes before pos_ are finished and can go out. During a hold they must
  // stay in buffer_ for Held, so the length is limited instead.
  if (holdFrom_ == UINT64_MAX) {
    Pass(pos_);
  } else if (pos_ - holdFrom_ > kMaxHeldBytes) {
    throw XmlError(MessageForm{N_("an element longer than 64 MiB")});
  }
  const std::size_t drop = static_cast<std::size_t>(written_ - base_);
  // Erasing only when at least half the buffer is finished keeps the cost of moving the rest down.
  // With base_ 0, 131072 bytes buffered and written_ 70000, 70000 bytes go and base_ becomes
  // 70000, so offset 80000 is now at index 10000.
  if (drop > 0 && drop >= buffer_.size() / 2) {
    buffer_.erase(0, drop);
    base_ += drop;
  }
  const std::size_t start = buffer_.size();
  buffer_.resize(start + kReadBytes);
  std::size_t got = 0;
  try {
    got = reader_(buffer_.data() + start, kReadBytes);
  } catch (...) {
    // Takes the unfilled room off again, so that its zero bytes are not scanned as input if the
    // caller goes on after the exception.
    buffer_.resize(start);
    throw;
  }
  buffer_.resize(start + got);
  if (got == 0) ended_ = true;
  return got > 0;
}

// Returns false at the end of the input, after checking that the elements are closed and, outside
// a fragment, that a root was seen. Fill may move the buffered bytes, so a view into them from an
// earlier token holds only until the next call.
bool XmlStream::Next(XmlToken& token) {
  for (;;) {
    const std::string_view view = inMemory_ ? whole_ : std::string_view(buffer_);
    // Scan returns false when the token may go on past the buffer; the same bytes are then scanned
    // again from pos_ after Fill.
    if (pos_ - base_ < view.size() && Scan(token, !ended_)) return true;
    if (Fill()) continue;
    if (pos_ - base_ < (inMemory_ ? whole_.size() : buffer_.size())) {
      // Bytes at the end that make no whole token.
      if (!Scan(token, false)) Bad(N_("not well-formed XML: the text is cut short"));
      return true;
    }
    // Sends out what follows the last Pass. Bytes under a hold that is still open are not written.
    if (holdFrom_ == UINT64_MAX) Pass(pos_);
    if (!open_.empty()) Bad(N_("not well-formed XML: <{}> is never closed"), {open_.back()});
    if (!fragment_ && !rootSeen_) Bad(N_("not well-formed XML: no root element"));
    return false;
  }
}

// Needs at least one byte at pos_. With more set, false means the token is not yet whole; pos_,
// open_ and rootSeen_ are unchanged then, so the scan can be repeated. Without more it returns
// true or throws.
bool XmlStream::Scan(XmlToken& token, bool more) {
  const std::string_view view = inMemory_ ? whole_ : std::string_view(buffer_);
  const std::size_t p = static_cast<std::size_t>(pos_ - base_);
  const std::string_view rest = view.substr(p);
  token.Name = {};
  const auto finish = [&](XmlKind kind, std::size_t length) {
    token.Kind = kind;
    token.Begin = pos_;
    token.End = pos_ + length;
    token.Raw = rest.substr(0, length);
    pos_ += length;
    return true;
  };
  // The end of a construct that closes with terminator, or false for more bytes.
  const auto until = [&](std::string_view opening, std::string_view terminator,
                         std::size_t& length) {
    // The search starts after the opening, so the dashes of "<!-->" are not taken for the end of a
    // comment as well.
    const std::size_t at = rest.find(terminator, opening.size());
    if (at == std::string_view::npos) {
      // Tested before asking for more, so a construct that never closes cannot grow the buffer
      // without limit.
      if (rest.size() > kMaxTagBytes)
        Bad(N_("not well-formed XML: a construct longer than 16 MiB"));
      if (more) return false;
      Bad(N_("not well-formed XML: the text is cut short"));
    }
    length = at + terminator.size();
    return true;
  };
  if (rest[0] != '<') {
    std::size_t end = rest.find('<');
    if (end == std::string_view::npos) {
      end = rest.size();
      // Text that reaches the end of the buffer is handed out at once, so one run of text may come
      // as several Text tokens. A reference is not split between them: "a&am" gives "a", and "&am"
      // waits for the next bytes.
      if (more) {
        const std::size_t amp = rest.rfind('&');
        if (amp != std::string_view::npos && rest.find(';', amp) == std::string_view::npos) {
          end = amp;
        }
        if (end == 0) return false;
      }
    }
    const std::string_view text = rest.substr(0, end);
    if (checkContent_) CheckCharacterData(text);
    if (open_.empty() && !fragment_) {
      for (const char c : text) {
        if (!IsBlank(c)) Bad(N_("not well-formed XML: text outside the root element"));
      }
    }
    return finish(XmlKind::Text, end);
  }
  if (rest.size() < 2) {
    if (more) return false;
    Bad(N_("not well-formed XML: the text is cut short"));
  }
  std::size_t length = 0;
  if (rest[1] == '?') {
    if (!until("<?", "?>", length)) return false;
    return finish(XmlKind::Other, length);
  }
  if (rest[1] == '!') {
    // Nine bytes are the length of "<![CDATA[", enough to tell it from a comment or a declaration.
    if (rest.size() < 9 && more) return false;
    if (rest.substr(0, 4) == "<!--") {
      if (!until("<!--", "-->", length)) return false;
      return finish(XmlKind::Other, length);
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      if (open_.empty() && !fragment_)
        Bad(N_("not well-formed XML: CDATA outside the root element"));
      if (!until("<![CDATA[", "]]>", length)) return false;
      // Raw keeps the "<![CDATA[" and "]]>" around the content.
      return finish(XmlKind::CData, length);
    }
    Bad(N_("not well-formed XML: a DOCTYPE or other declaration, which workbooks never hold"));
  }
  // A tag: '>' outside quoted attribute values ends it; a value is skipped
  // whole to its closing quote. One pass, noting a '<' anywhere before the end.
  std::size_t end = rest.size();
  bool lessThan = false;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '>') {
      end = i;
      break;
    }
    if (c == '<') {
      lessThan = true;
    } else if (c == '"' || c == '\'') {
      const void* closing = std::memchr(rest.data() + i + 1, c, rest.size() - i - 1);
      // The quote is still open, so end stays at rest.size() and the tag counts as unfinished.
      if (!closing) break;
      const std::size_t close =
          static_cast<std::size_t>(static_cast<const char*>(closing) - rest.data());
      for (std::size_t j = i + 1; j < close && !lessThan; ++j) lessThan = rest[j] == '<';
      i = close;
    }
  }
  if (end < rest.size() && lessThan) Bad(N_("not well-formed XML: '<' inside a tag"));
  if (end == rest.size()) {
    if (rest.size() > kMaxTagBytes) Bad(N_("not well-formed XML: a tag longer than 16 MiB"));
    if (more) return false;
    Bad(N_("not well-formed XML: the text is cut short"));
  }
  const std::string_view tag = rest.substr(0, end + 1);
  if (tag[1] == '/') {
    const std::size_t nameLength = NameLength(tag.substr(2));
    if (nameLength == 0) Bad(N_("not well-formed XML: an end tag without a name"));
    for (std::size_t i = 2 + nameLength; i < end; ++i) {
      if (!IsBlank(tag[i])) Bad(N_("not well-formed XML: an end tag with more than its name"));
    }
    token.Name = tag.substr(2, nameLength);
    // Names are compared as written, prefix included, so </x:a> does not close <a>.
    if (open_.empty() || open_.back() != token.Name) {
      Bad(N_("not well-formed XML: </{}> closes no open element of that name"),
          {std::string(token.Name)});
    }
    open_.pop_back();
    return finish(XmlKind::EndTag, end + 1);
  }
  const std::size_t nameLength = NameLength(tag.substr(1));
  if (nameLength == 0) Bad(N_("not well-formed XML: a tag without a name"));
  token.Name = tag.substr(1, nameLength);
  // Without checkContent_ attributes are not parsed here, and a malformed one comes to light when
  // NextAttribute reads it.
  std::size_t at = 0;
  XmlAttribute attribute;
  // No '<' is in the tag, so none in its values.
  while (checkContent_ && NextAttribute(tag, at, attribute)) CheckCharacterData(attribute.RawValue);
  // A '/' inside a value does not count, as a closing quote would then stand before the '>'.
  const bool empty = tag[end - 1] == '/';
  if (open_.empty() && !fragment_) {
    if (rootSeen_) Bad(N_("not well-formed XML: a second root element"));
    rootSeen_ = true;
  }
  if (!empty) {
    // An empty tag opens nothing, so it is still accepted inside the thousandth open element.
    if (open_.size() >= 1000) Bad(N_("not well-formed XML: elements nested more than 1000 deep"));
    open_.emplace_back(token.Name);
  }
  return finish(empty ? XmlKind::EmptyTag : XmlKind::StartTag, end + 1);
}

// Writes out all before from, then keeps what follows in the buffer. As written_ stops at from,
// Fill does not drop the held bytes. from must not lie before written_, since those bytes may be
// gone.
void XmlStream::Hold(std::uint64_t from) {
  Pass(from);
  holdFrom_ = from;
}

// Needs an open hold, and end no further than the bytes read so far. The view holds until the next
// call of Next, which may move the buffer.
std::string_view XmlStream::Held(std::uint64_t end) const {
  const std::string_view view = inMemory_ ? whole_ : std::string_view(buffer_);
  return view.substr(static_cast<std::size_t>(holdFrom_ - base_),
                     static_cast<std::size_t>(end - holdFrom_));
}

// Writes with in place of the held bytes and skips the source up to end. After Hold(100),
// Replace(180, with) leaves out bytes 100 to 179, and copying resumes at 180.
void XmlStream::Replace(std::uint64_t end, std::string_view with) {
  if (out_) out_->Write(with);
  written_ = end;
  holdFrom_ = UINT64_MAX;
}

// Writes nothing itself: written_ still stands at the start of the hold, so the next Pass sends
// the held bytes unchanged.
void XmlStream::Release() {
  holdFrom_ = UINT64_MAX;
}

// Start with at 0 and pass it back unchanged to walk the tag, which must run from '<' to its '>'.
// In <c r="A1"> the first call gives Begin 2, ValueBegin 6 and RawValue A1, and leaves at on 9,
// the '>', where the next call returns false. Positions count from the start of the tag.
bool NextAttribute(std::string_view tag, std::size_t& at, XmlAttribute& attribute) {
  if (at == 0) at = 1 + NameLength(tag.substr(1));
  const std::size_t begin = at;
  while (at < tag.size() && IsBlank(tag[at])) ++at;
  // A '/' ends the attributes only right before the final '>'; elsewhere it is an error.
  if (at >= tag.size() || tag[at] == '>' || (tag[at] == '/' && at + 2 == tag.size())) return false;
  if (at == begin) Bad(N_("not well-formed XML: attributes without a blank between them"));
  const std::size_t nameLength = NameLength(tag.substr(at));
  if (nameLength == 0) Bad(N_("not well-formed XML: a bad attribute name"));
  // Begin is where the blanks before the name start, so the stretch from Begin to the closing
  // quote includes them.
  attribute.Begin = begin;
  attribute.Name = tag.substr(at, nameLength);
  at += nameLength;
  while (at < tag.size() && IsBlank(tag[at])) ++at;
  if (at >= tag.size() || tag[at] != '=')
    Bad(N_("not well-formed XML: an attribute without a value"));
  ++at;
  while (at < tag.size() && IsBlank(tag[at])) ++at;
  if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\''))
    Bad(N_("not well-formed XML: an unquoted attribute value"));
  // The search is for the same quote that opened the value, so the other kind may stand inside it.
  const std::size_t close = tag.find(tag[at], at + 1);
  if (close == std::string_view::npos)
    Bad(N_("not well-formed XML: an attribute value without its closing quote"));
  attribute.ValueBegin = at + 1;
  attribute.RawValue = tag.substr(at + 1, close - at - 1);
  at = close + 1;
  return true;
}

// The first match wins, by full name with prefix. On false, attribute may have been overwritten
// with the last one read.
bool FindAttribute(std::string_view tag, std::string_view name, XmlAttribute& attribute) {
  std::size_t at = 0;
  while (NextAttribute(tag, at, attribute)) {
    if (attribute.Name == name) return true;
  }
  return false;
}

void AppendDecoded(std::string_view raw, std::string& out) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t amp = raw.find('&', at);
    out.append(raw.substr(at, amp == std::string_view::npos ? std::string_view::npos : amp - at));
    if (amp == std::string_view::npos) return;
    // Goes on after the whole reference, so decoding happens once: "&amp;lt;" becomes "&lt;", not
    // "<".
    at = amp + Reference(raw.substr(amp), &out);
  }
}

std::string Decoded(std::string_view raw) {
  std::string out;
  AppendDecoded(raw, out);
  return out;
}

// With attribute set, '"' is escaped but an apostrophe is not, so the value must be written
// between double quotes. Escaping '>' keeps "]]>" out of the text.
void AppendEscaped(std::string_view text, std::string& out, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
}

// Cuts at the first colon: "x:row" gives "row", and a name without a prefix comes back whole. The
// result points into name.
std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace batch::workbook
