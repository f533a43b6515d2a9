// Raw deflate (RFC 1951) and CRC-32 as the zip container needs them. An
// interface, so that prevod uses zlib and the web page a JavaScript port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace batch::workbook {

// Inflates one stream of raw deflate data.
class Inflater {
 public:
  virtual ~Inflater() = default;
  // Takes bytes from the front of input and appends at most room bytes to
  // out; returns true once the stream's last block has been read. Throws
  // std::runtime_error where the data is no deflate stream.
  virtual bool Inflate(std::string_view& input, std::string& out, std::size_t room) = 0;
};

// Deflates one stream; Finish ends it.
class Deflater {
 public:
  virtual ~Deflater() = default;
  // Appends the compressed form of bytes (some of it, the rest held) to out.
  virtual void Deflate(std::string_view bytes, std::string& out) = 0;
  virtual void Finish(std::string& out) = 0;
};

class Compression {
 public:
  virtual ~Compression() = default;
  virtual std::unique_ptr<Inflater> NewInflater() = 0;
  virtual std::unique_ptr<Deflater> NewDeflater() = 0;
  virtual std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) = 0;
};

}  // namespace batch::workbook
