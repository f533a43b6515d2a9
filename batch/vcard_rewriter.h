// Rewrites the TEL properties of vCard files (2.1, 3.0, 4.0) and keeps every
// other line byte for byte.
#pragma once

#include <cstddef>
#include <optional>

#include "batch/stream.h"
#include "batch/text_encoding.h"
#include "batch/types.h"
#include "renumbering/value_reader.h"

namespace batch {

struct VcardOptions {
  // How text values are written (National or E164); tel: URIs are always
  // written as URIs ("tel:+421376320001").
  batch::Format Format = batch::Format::National;
  renumbering::ReadOptions Read{};
  // How the file is written (diagnostics decode it); unset: judged from its
  // first bytes.
  std::optional<TextEncoding> Encoding = std::nullopt;
  // Input with no "BEGIN:VCARD" line in its first kEncodingSampleBytes is
  // refused (VcardSetupError); else it is rewritten as a piece of a file.
  bool RequireCard = false;
};

// Counts of TEL values by outcome (lines: physical lines of the file; blank:
// empty TEL values).
struct VcardResult {
  LineCounts Counts;
  TextEncoding Encoding = TextEncoding::Utf8;
};

// Input that is no vCard file: refused before anything is written.
class VcardSetupError : public SetupError {
 public:
  using SetupError::SetupError;
};

// A TEL property longer than this, folded lines together, passes through
// unread; so does any longer line, without being held in memory.
inline constexpr std::size_t kMaxPropertyBytes = 8192;

// Throws VcardSetupError, or what source, sink and reporter throw.
VcardResult RewriteVcard(Source& source, Sink& sink, const VcardOptions& options,
                         Reporter& reporter);

}  // namespace batch
