// Files, pipes and terminals as the rewriters' byte streams: plain read(2)
// and write(2) with no buffering of their own (the rewriters write in large
// pieces). Errors throw std::system_error with the system's reason.
#pragma once

#include <iosfwd>
#include <string>
#include <system_error>

#include "stream.h"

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

class FdSink : public batch::Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

 private:
  int fd_;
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

class OstreamSink : public batch::Sink {
 public:
  explicit OstreamSink(std::ostream& out) : out_(out) {}
  void Write(std::string_view bytes) override;

 private:
  std::ostream& out_;
};

}  // namespace prevod
