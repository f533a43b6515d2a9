#include "cli/fd_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace prevod {

namespace {

[[noreturn]] void ThrowErrno() {
  throw std::system_error(errno, std::generic_category());
}

}  // namespace

std::size_t FdSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, size);
    if (count >= 0) return static_cast<std::size_t>(count);
    if (errno != EINTR) ThrowErrno();
  }
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

void FdSink::Write(std::string_view bytes) {
  if (const int error = WriteAll(fd_, bytes); error != 0) {
    throw OutputError(error, std::generic_category());
  }
}

void BufferedSink::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBytes) Flush();
  if (bytes.size() >= kBytes) {
    out_.Write(bytes);
  } else {
    buffer_.append(bytes);
  }
}

void BufferedSink::Flush() {
  out_.Write(buffer_);
  buffer_.clear();
}

InputFile::InputFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)), source_(fd_) {
  if (fd_ < 0) ThrowErrno();
}

InputFile::~InputFile() {
  ::close(fd_);
}

}  // namespace prevod
