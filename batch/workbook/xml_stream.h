// A streaming XML scanner for the parts of workbooks: elements, attributes,
// character references, CDATA, comments and processing instructions, checked
// for well-formedness as they pass. Written here because the web build has no
// XML library (Debian's emscripten has no expat), and because an edit must
// keep every byte it does not change: tokens are byte ranges of the input,
// copied to the output as they are unless replaced, so nothing is
// re-serialised. Memory holds one token, or the held range, at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "batch/types.h"

namespace batch::workbook {

// Not well-formed (or a construct workbooks never hold, such as a DOCTYPE).
class XmlError : public FormError {
 public:
  using FormError::FormError;
};

enum class XmlKind : std::uint8_t { StartTag, EmptyTag, EndTag, Text, CData, Other };

struct XmlToken {
  XmlKind Kind = XmlKind::Other;
  std::uint64_t Begin = 0, End = 0;  // offsets in the whole text
  std::string_view Raw;              // its bytes, valid until the next Next
  std::string_view Name;             // of a tag, with its prefix
};

struct XmlAttribute {
  std::string_view Name;
  std::string_view RawValue;   // between the quotes, references not decoded
  std::size_t Begin = 0;       // of the blanks before its name, in the tag
  std::size_t ValueBegin = 0;  // in the tag
};

// Tags longer than this, and held ranges longer than kMaxHeldBytes, are
// refused rather than held.
inline constexpr std::size_t kMaxTagBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;

class XmlStream {
 public:
  using Reader = std::function<std::size_t(char*, std::size_t)>;
  // A document read through reader; bytes not replaced go to out (none: a
  // reading pass). A fragment has no single root (a cell's bytes).
  XmlStream(Reader reader, Sink* out);
  explicit XmlStream(std::string_view whole, bool fragment = true);

  // The next token; false at the end, where the document is checked whole.
  // A Text token may be one piece of a longer text.
  bool Next(XmlToken& token);
  // The bytes from `from` (a token's Begin) on stay in memory until Release.
  void Hold(std::uint64_t from);
  // The held bytes up to end (a token's End).
  std::string_view Held(std::uint64_t end) const;
  // The held bytes up to end are replaced by with in the output; the hold ends.
  void Replace(std::uint64_t end, std::string_view with);
  void Release();
  // The bytes passed a checking read before: attributes and references are
  // not checked again (the structure still is).
  void TrustContent() { checkContent_ = false; }
  // Past the last token.
  std::uint64_t Position() const { return pos_; }
  // Open elements, the root being 1.
  std::size_t Depth() const { return open_.size(); }

 private:
  bool Fill();
  bool Scan(XmlToken& token, bool more);
  void Pass(std::uint64_t end);

  Reader reader_;
  Sink* out_ = nullptr;
  bool fragment_ = false;
  std::string buffer_;
  std::string_view whole_;
  bool inMemory_ = false;
  bool ended_ = false;
  std::uint64_t base_ = 0;  // offset of the first byte in view
  std::uint64_t pos_ = 0;
  std::uint64_t written_ = 0;  // bytes before this are out (or replaced)
  std::uint64_t holdFrom_ = UINT64_MAX;
  std::vector<std::string> open_;
  bool rootSeen_ = false;
  bool checkContent_ = true;
};

// The next attribute of a start tag's raw bytes from at (0 for the first);
// false after the last.
bool NextAttribute(std::string_view tag, std::size_t& at, XmlAttribute& attribute);
// The attribute of that name (with its prefix): true where there is one.
bool FindAttribute(std::string_view tag, std::string_view name, XmlAttribute& attribute);

// Character data with its references decoded (the raw bytes of Text tokens,
// or attribute values). Throws XmlError on a bad reference.
void AppendDecoded(std::string_view raw, std::string& out);
std::string Decoded(std::string_view raw);
// Text written with the escapes XML needs: & < > (and " in an attribute).
void AppendEscaped(std::string_view text, std::string& out, bool attribute = false);

// A name without its prefix.
std::string_view LocalName(std::string_view name);

}  // namespace batch::workbook
