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

  // Where all of input lies in memory already (a file mapped into memory),
  // read in place instead of copied: all of it from its start, of which Read
  // has given the first ReadSoFar bytes; empty where there is no such view.
  // The bytes stay readable as long as the source.
  virtual std::string_view InPlace() { return {}; }
  virtual std::size_t ReadSoFar() const { return 0; }
  // The bytes of the view before end are done with: memory may let go of
  // them.
  virtual void Release(std::size_t /*end*/) {}
  // Throws where the bytes of the view before end are no longer those of
  // input (a file cut shorter under the view): input failed there.
  virtual void CheckInPlace(std::size_t /*end*/) {}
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
  std::string_view InPlace() override { return failure_ ? std::string_view{} : source_.InPlace(); }
  std::size_t ReadSoFar() const override { return source_.ReadSoFar(); }
  void Release(std::size_t end) override { source_.Release(end); }
  void CheckInPlace(std::size_t end) override { source_.CheckInPlace(end); }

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

// A source over bytes in memory, read in place (as a mapped file is).
class InPlaceSource : public Source {
 public:
  explicit InPlaceSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::string_view InPlace() override { return bytes_; }
  std::size_t ReadSoFar() const override { return read_; }

 private:
  std::string_view bytes_;
  std::size_t read_ = 0;
};

class StringSink : public Sink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

}  // namespace batch
