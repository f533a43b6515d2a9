// The line stream: one whole number a line in, the same line converted out.
// Exactly one line out for each line in, in order; a line that does not
// convert comes out byte for byte as it came in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/stream.h"
#include "batch/text_encoding.h"
#include "batch/types.h"
#include "renumbering/whole_number.h"

namespace batch {

// Longer lines are no number in any notation: they pass through unchanged,
// without being held in memory, and are reported unreadable.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;
// The same for a line of running text.
inline constexpr std::size_t kMaxTextLineBytes = 1 << 20;

struct LineOptions {
  batch::Format Format = batch::Format::National;
  renumbering::ReadOptions Read{};
  // Running text: every old number found in a line is replaced, nothing else
  // changes (renumbering::FindMode::Text); counts are of numbers, not lines.
  bool Text = false;
  // How running text is written; unset: judged from its first bytes, as a
  // CSV file's is.
  std::optional<TextEncoding> Encoding = std::nullopt;
  // Worker threads: 0 chooses from the machine, 1 converts on the calling
  // thread and starts none.
  unsigned Threads = 0;
  // Tests and fuzzing make these small to reach every path with little input.
  std::size_t MaxLineBytes = kMaxLineBytes;
  std::size_t ChunkBytes = 0;  // 0: 128 KiB, for JSON 64 KiB
};
// Rewrites every line of input to output. Line endings stay as found (LF,
// CRLF; a last line without one keeps none); blank lines pass through. Throws
// InputFailed when input fails with a std::system_error, and otherwise what
// input, output or reporter throw.
LineCounts RewriteLines(Source& input, Sink& output, const LineOptions& options,
                        Reporter& reporter);

// One line's text (without its ending) as it comes out, ending excluded:
// appended to out. Returns the conversion; Outcome Unreadable with Failure
// Empty stands for a blank line, which comes out unchanged.
renumbering::WholeConversion RewriteLine(std::string_view text, Format format, std::string& out,
                                         std::size_t maxLineBytes = kMaxLineBytes,
                                         const renumbering::ReadOptions& read = {});

}  // namespace batch
