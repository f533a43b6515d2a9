// What the CSV and vCard rewriters read from, write to and report into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "whole_number.h"

namespace batch {

// Bytes in. Read returns how many bytes it put into buffer, 0 at the end; a
// failure to read is thrown by the implementation.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(std::span<char> buffer) = 0;
};

// Bytes out; a failure to write is thrown by the implementation.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

enum class NumberFormat : std::uint8_t { National, E164 };

// One value that was not converted and is worth telling: an unknown prefix or
// a text that does not read as a number.
struct ValueReport {
  std::uint64_t line = 0;  // 1-based line of the file where the value starts
  std::string_view where;  // the column's name or number, or the property
  renumbering::Outcome outcome = renumbering::Outcome::Unreadable;
  renumbering::ReadFailure failure = renumbering::ReadFailure::None;
  std::string_view reason;  // set where no ReadFailure says it ("cell too long")
  std::string_view text;    // the value as found
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void Report(const ValueReport& report) = 0;
};

// How many values came out how.
struct OutcomeCounts {
  std::array<std::uint64_t, 5> byOutcome{};

  void Add(renumbering::Outcome outcome) { ++byOutcome[static_cast<std::size_t>(outcome)]; }
  std::uint64_t Of(renumbering::Outcome outcome) const {
    return byOutcome[static_cast<std::size_t>(outcome)];
  }
  bool AnyNotConverted() const {
    return Of(renumbering::Outcome::Unknown) + Of(renumbering::Outcome::Unreadable) > 0;
  }
};

}  // namespace batch
