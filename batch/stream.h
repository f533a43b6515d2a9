// Byte streams for the rewriters: plain reads and writes with no buffering or
// locale of their own, so that the caller chooses files, pipes or memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace batch {

// Where bytes come from. Read fills at most size bytes and returns how many,
// 0 only at the end; errors are thrown (the caller's exception passes through
// the rewriter unchanged).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Where bytes go. Write takes all of them or throws.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// A source over bytes in memory, handed out in pieces of at most pieceSize
// bytes (short reads, as a pipe gives them).
class StringSource : public Source {
 public:
  explicit StringSource(std::string_view bytes, std::size_t pieceSize = std::string_view::npos)
      : bytes_(bytes), pieceSize_(pieceSize) {}
  std::size_t Read(char* buffer, std::size_t size) override;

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

}  // namespace batch
