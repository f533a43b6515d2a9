// UTF-16 files (a spreadsheet's "Unicode text") for the rewriters, which read
// and write bytes of UTF-8: a source that hands out a UTF-16 file as UTF-8
// and a sink that writes UTF-8 back as UTF-16, so that the file's every other
// byte comes back as it was. What UTF-8 cannot hold is carried through in
// bytes UTF-8 never uses: an unpaired surrogate as its three-byte form
// (ED A0..BF xx), an odd last byte as F8..FF and one byte 80..9F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"

namespace batch {

enum class ByteOrder : std::uint8_t { LittleEndian, BigEndian };

// The byte order of a UTF-16 byte-order mark at the start of bytes, if any.
std::optional<ByteOrder> Utf16ByteOrderMark(std::string_view bytes);

// A source whose first bytes were read from it already to look at: they go
// out first again. Read in place where rest is (the prefix is the start of
// its view).
class PrefixedSource : public Source {
 public:
  PrefixedSource(std::string prefix, Source& rest) : prefix_(std::move(prefix)), rest_(rest) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::string_view InPlace() override;
  std::size_t ReadSoFar() const override { return rest_.ReadSoFar() - (prefix_.size() - at_); }
  void Release(std::size_t end) override { rest_.Release(end); }
  void CheckInPlace(std::size_t end) override { rest_.CheckInPlace(end); }

 private:
  std::string prefix_;
  std::size_t at_ = 0;
  Source& rest_;
};

// A UTF-16 source (first: its bytes read already) as UTF-8.
class Utf16Source : public Source {
 public:
  Utf16Source(Source& inner, ByteOrder order, std::string_view first = {});
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  // Reads and transcodes more; false at the end of input.
  bool Fill();
  void Transcode(bool atEnd);

  Source& inner_;
  ByteOrder order_;
  std::vector<char> chunk_;
  std::string in_;  // read, not yet transcoded: a unit's half, a high surrogate
  std::string out_;
  std::size_t outAt_ = 0;
  bool ended_ = false;
};

// Writes UTF-8 (as Utf16Source gives it) to inner as UTF-16. A sequence a
// write cuts short waits for the next; Finish ends the text (what is left
// unfinished, and bytes that are no UTF-8, become U+FFFD).
class Utf16Sink : public Sink {
 public:
  Utf16Sink(Sink& inner, ByteOrder order) : inner_(inner), order_(order) {}
  void Write(std::string_view bytes) override;
  void Finish();

 private:
  void Unit(std::uint32_t unit);

  Sink& inner_;
  ByteOrder order_;
  std::string pending_;
  std::string out_;
};

}  // namespace batch
