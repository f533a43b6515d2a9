// Stand-ins for the stream rewriter's types (batch/stream.h,
// batch/line_rewriter.h) until they are merged: same names, same members.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "whole_number.h"

namespace batch {

// Carries bytes through a rewrite and records what was met on the way. Input is pulled from a
// source into the caller's buffer and output is pushed to a sink, with in-memory versions of both;
// problems go to a reporter as they are found, while totals gather in a counts struct indexed by
// outcome. The string source consumes its view as it reads, so it can be read through once.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

class StringSource : public Source {
 public:
  // The bytes are viewed, not copied, so they must outlive the source. With 10 bytes, a piece size
  // of 4 and a buffer of 8, reads give 4, 4, 2, then 0.
  explicit StringSource(std::string_view bytes, std::size_t pieceSize = std::string_view::npos)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, pieceSize_, bytes_.size()});
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t pieceSize_;
};

class StringSink : public Sink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

enum class Format : std::uint8_t { National, E164, Json };

inline constexpr std::size_t kMaxQuotedBytes = 80;
inline constexpr std::string_view kReasonUnknownPrefix = "unknown prefix";

// The text members are views: a reporter that keeps a diagnostic must copy them before their bytes
// go away.
struct Diagnostic {
  std::uint64_t line = 0;
  renumbering::Outcome outcome = renumbering::Outcome::Unreadable;
  std::string_view reason;
  std::string_view text;
  bool truncated = false;
  std::string_view where;  // the CSV column or the vCard property; empty for a line
};

class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Diagnose(const Diagnostic& diagnostic) = 0;
  virtual void Progress(std::uint64_t /*bytesDone*/) {}
};

struct LineCounts {
  std::array<std::uint64_t, 5> byOutcome{};
  std::uint64_t blank = 0;
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;
  bool endsWithoutNewline = false;

  // The outcome's value is the index, unchecked: it must stay below the array's size.
  std::uint64_t& operator[](renumbering::Outcome outcome) {
    return byOutcome[static_cast<std::size_t>(outcome)];
  }
  std::uint64_t operator[](renumbering::Outcome outcome) const {
    return byOutcome[static_cast<std::size_t>(outcome)];
  }
  // Blank lines do not count against it, and zero counts pass.
  bool AllGood() const {
    return (*this)[renumbering::Outcome::Unknown] == 0 &&
           (*this)[renumbering::Outcome::Unreadable] == 0;
  }
};

}  // namespace batch
