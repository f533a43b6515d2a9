// Files, pipes and terminals as the rewriters' byte streams: plain read(2)
// and write(2) with no buffering of their own (the line rewriter writes in
// large pieces; BufferedSink gathers the small writes of the others), and
// the one opener of prevod's inputs. Every failure is a FileError that names
// the file and gives the system's reason.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/stream.h"

namespace prevod {

// A failure of one file, standard input or standard output: what() is
// "NAME: REASON", the system's reason or prevod's own.
class FileError : public std::system_error {
 public:
  FileError(const std::string& name, int errorNumber);
  FileError(const std::string& name, std::errc code, std::string_view reason);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The one loop around a system call that a signal may interrupt: call again
// while it fails with EINTR.
template <class Call>
auto RetryOnInterrupt(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Reads a file descriptor. A regular file may be mapped into memory
// (MapRegularFile), so that the rewriters read it in place; a file cut
// shorter while mapped is then an input failure, not a crash.
class FdSource : public batch::Source {
 public:
  FdSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ~FdSource() override { Unmap(); }
  std::size_t Read(char* buffer, std::size_t size) override;

  // Maps the rest of the file from the descriptor's offset where it is a
  // regular file that is not empty and can be mapped; else reads stay plain.
  void MapRegularFile();
  // Unmaps, the descriptor's offset after what was read.
  void Unmap();

  std::string_view InPlace() override { return {map_, mapSize_}; }
  std::size_t ReadSoFar() const override { return position_; }
  void Release(std::size_t end) override;
  void CheckInPlace(std::size_t end) override;

 private:
  int fd_;
  std::string name_;
  const char* map_ = nullptr;
  std::size_t mapSize_ = 0;
  void* mapping_ = nullptr;  // page-aligned, from the start of the page of offset_
  std::size_t mappingSize_ = 0;
  std::uint64_t offset_ = 0;  // of the view in the file
  std::size_t position_ = 0;  // of the view, given by Read or released
  std::size_t released_ = 0;  // of the view, let go of by memory
};

// Writes all of the bytes, again after a short write.
class FdSink : public batch::Sink {
 public:
  FdSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void Write(std::string_view bytes) override;
  // Called once after the first bytes were written (a test hook pauses there).
  void OnFirstWrite(void (*hook)()) { firstWrite_ = hook; }

 private:
  int fd_;
  std::string name_;
  void (*firstWrite_)() = nullptr;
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

// An input named on the command line: "-" is standard input, any other name
// a file opened for reading (not a folder), closed with the object.
class Input {
 public:
  Input(const std::string& name, batch::Source& standardInput);
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  ~Input();

  batch::Source& Source() { return fd_ >= 0 ? file_ : standardInput_; }
  // "(standard input)" or the name; not made printable.
  const std::string& ShownName() const { return shownName_; }
  bool IsStandardInput() const { return fd_ < 0; }
  // Of the file; zeros for standard input.
  const struct stat& Status() const { return status_; }
  std::uint64_t Size() const { return static_cast<std::uint64_t>(status_.st_size); }

 private:
  batch::Source& standardInput_;
  std::string shownName_;
  int fd_ = -1;
  FdSource file_;
  struct stat status_ {};
};

}  // namespace prevod
