// Files, pipes and terminals as the rewriters' byte streams: plain read(2)
// and write(2) with no buffering of their own (the line rewriter writes in
// large pieces; BufferedSink gathers the small writes of the others). Errors
// throw std::system_error with the system's reason.
#pragma once

#include <string>
#include <system_error>

#include "batch/stream.h"

namespace prevod {

// What FdSink throws, so that a failed write is told from a failed read.
class OutputError : public std::system_error {
 public:
  using std::system_error::system_error;
};

class FdSource : public batch::Source {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Writes all of bytes to fd, again after a short write or a signal. Returns
// 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);

class FdSink : public batch::Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
};

// Gathers small writes into writes of 64 KiB: the file modes' rewriters write
// cell by cell. Flush passes on what is held; what is not flushed is lost.
class BufferedSink : public batch::Sink {
 public:
  explicit BufferedSink(batch::Sink& out) : out_(out) { buffer_.reserve(kBytes); }
  void Write(std::string_view bytes) override;
  void Flush();

 private:
  static constexpr std::size_t kBytes = 1 << 16;
  batch::Sink& out_;
  std::string buffer_;
};

// A file opened for reading; closed with the object.
class InputFile {
 public:
  // Throws std::system_error when the file cannot be opened.
  explicit InputFile(const std::string& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();
  batch::Source& Source() { return source_; }

 private:
  int fd_;
  FdSource source_;
};

}  // namespace prevod
