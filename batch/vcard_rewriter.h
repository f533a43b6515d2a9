// Rewrites the TEL properties of vCard files (2.1, 3.0, 4.0) and keeps every
// other line byte for byte.
#pragma once

#include <cstddef>

#include "batch/line_rewriter.h"
#include "batch/stream.h"

namespace batch {

struct VcardOptions {
  // How text values are written (National or E164); tel: URIs are always
  // written as URIs ("tel:+421376320001").
  batch::Format Format = batch::Format::National;
  renumbering::ReadOptions Read{};
};

// Counts of TEL values by outcome (lines: physical lines of the file; blank:
// empty TEL values).
struct VcardResult {
  LineCounts Counts;
};

// A TEL property longer than this, folded lines together, passes through
// unread; so does any longer line, without being held in memory.
inline constexpr std::size_t kMaxPropertyBytes = 8192;

// Throws what source, sink and reporter throw.
VcardResult RewriteVcard(Source& source, Sink& sink, const VcardOptions& options,
                         Reporter& reporter);

}  // namespace batch
