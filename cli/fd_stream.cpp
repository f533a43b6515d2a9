#include "cli/fd_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "cli/messages.h"

namespace prevod {

FileError::FileError(const std::string& name, int errorNumber)
    : std::system_error(errorNumber, std::generic_category()),
      message_(name + ": " + std::strerror(errorNumber)) {}

FileError::FileError(const std::string& name, std::errc code, std::string_view reason)
    : std::system_error(std::make_error_code(code)), message_(name + ": " + std::string(reason)) {}

std::size_t FdSource::Read(char* buffer, std::size_t size) {
  const ssize_t count = RetryOnInterrupt([&] { return ::read(fd_, buffer, size); });
  if (count < 0) throw FileError(name_, errno);
  return static_cast<std::size_t>(count);
}

void FdSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count =
        RetryOnInterrupt([&] { return ::write(fd_, bytes.data(), bytes.size()); });
    if (count < 0) throw FileError(name_, errno);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  if (firstWrite_ != nullptr) {
    void (*hook)() = firstWrite_;
    firstWrite_ = nullptr;
    hook();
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

Input::Input(const std::string& name, batch::Source& standardInput)
    : standardInput_(standardInput),
      shownName_(name == "-" ? std::string(messages::kStandardInput) : name),
      file_(-1, name) {
  if (name == "-") return;
  fd_ = RetryOnInterrupt([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd_ < 0) throw FileError(name, errno);
  file_ = FdSource(fd_, name);
  if (fstat(fd_, &status_) != 0 || S_ISDIR(status_.st_mode)) {
    const int error = S_ISDIR(status_.st_mode) ? EISDIR : errno;
    ::close(fd_);
    throw FileError(name, error);
  }
}

Input::~Input() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace prevod
