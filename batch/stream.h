// Byte streams for the rewriters: plain reads and writes with no buffering or
// locale of their own, so that the caller chooses files, pipes or memory.
#pragma once

#include <cstddef>
#include <exception>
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

// A source whose first read failed already, while a rewriter looked ahead:
// that failure again at the next read, so that what was read before it is
// written first; without a failure, the source itself.
class FailingAgain : public Source {
 public:
  FailingAgain(std::exception_ptr failure, Source& source) : failure_(failure), source_(source) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (failure_) std::rethrow_exception(failure_);
    return source_.Read(buffer, size);
  }

 private:
  std::exception_ptr failure_;
  Source& source_;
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
