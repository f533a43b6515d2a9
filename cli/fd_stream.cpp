#include "cli/fd_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#if __has_include(<sys/mman.h>)
#include <signal.h>
#include <sys/mman.h>
#define PREVOD_MAPS_FILES 1
#else
#define PREVOD_MAPS_FILES 0
#endif

#include "cli/messages.h"

namespace prevod {

FileError::FileError(const std::string& name, int errorNumber)
    : std::system_error(errorNumber, std::generic_category()),
      message_(name + ": " + std::strerror(errorNumber)) {}

FileError::FileError(const std::string& name, std::errc code, std::string_view reason)
    : std::system_error(std::make_error_code(code)), message_(name + ": " + std::string(reason)) {}

#if PREVOD_MAPS_FILES
namespace {

// A mapped file cut shorter makes reading its lost pages raise SIGBUS. Those
// pages of the one mapping read in place are replaced by zeros, so that the
// reading goes on; CheckInPlace then finds the file shorter and fails the
// input before anything read from them is written.
std::atomic<char*> guardedBegin{nullptr};
std::atomic<char*> guardedEnd{nullptr};
struct sigaction previousBusAction {};

// A signal handler, with C linkage as sigaction expects.
extern "C" void OnBusError(int signalNumber, siginfo_t* info, void* context);
extern "C" void OnBusError(int signalNumber, siginfo_t* info, void* context) {
  char* const begin = guardedBegin.load();
  char* const end = guardedEnd.load();
  char* const address = static_cast<char*>(info->si_addr);
  if (begin != nullptr && address >= begin && address < end) {
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char* const page = begin + (static_cast<std::size_t>(address - begin) & ~(pageSize - 1));
    if (mmap(page, static_cast<std::size_t>(end - page), PROT_READ,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      return;
    }
  }
  // Not ours: as it would have been.
  if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
    previousBusAction.sa_sigaction(signalNumber, info, context);
    return;
  }
  signal(signalNumber,
         previousBusAction.sa_handler == SIG_IGN ? SIG_DFL : previousBusAction.sa_handler);
  raise(signalNumber);
}

void GuardMapping(char* begin, std::size_t size) {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGBUS, &action, &previousBusAction) == 0;
  }();
  if (!installed) return;
  guardedEnd.store(begin + size);
  guardedBegin.store(begin);
}

void UnguardMapping() {
  guardedBegin.store(nullptr);
  guardedEnd.store(nullptr);
}

// Memory given back in steps of this much read.
constexpr std::size_t kReleaseBytes = 8 << 20;
// Asked to be read ahead from the start of the mapping.
constexpr std::size_t kReadAheadBytes = std::size_t{256} << 20;

}  // namespace
#endif

std::size_t FdSource::Read(char* buffer, std::size_t size) {
  if (map_ != nullptr) {
    // The same bytes, from the view.
    const std::size_t count = std::min(size, mapSize_ - position_);
    std::memcpy(buffer, map_ + position_, count);
    position_ += count;
    return count;
  }
  const ssize_t count = RetryOnInterrupt([&] { return ::read(fd_, buffer, size); });
  if (count < 0) throw FileError(name_, errno);
  return static_cast<std::size_t>(count);
}

void FdSource::MapRegularFile() {
#if PREVOD_MAPS_FILES
  struct stat status {};
  if (map_ != nullptr || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const off_t offset = lseek(fd_, 0, SEEK_CUR);
  if (offset < 0 || offset >= status.st_size) return;
  const auto pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  const std::uint64_t start = static_cast<std::uint64_t>(offset) / pageSize * pageSize;
  const auto fileSize = static_cast<std::uint64_t>(status.st_size);
  if (fileSize - start > std::numeric_limits<std::size_t>::max()) return;
  void* mapping = mmap(nullptr, static_cast<std::size_t>(fileSize - start), PROT_READ, MAP_SHARED,
                       fd_, static_cast<off_t>(start));
  if (mapping == MAP_FAILED) return;  // read as a stream
  mapping_ = mapping;
  mappingSize_ = static_cast<std::size_t>(fileSize - start);
  offset_ = static_cast<std::uint64_t>(offset);
  map_ = static_cast<const char*>(mapping) + (offset_ - start);
  mapSize_ = static_cast<std::size_t>(fileSize - offset_);
  position_ = 0;
  released_ = 0;
  madvise(mapping_, mappingSize_, MADV_SEQUENTIAL);
  // What of it is not in memory is read ahead now, not a fault at a time.
  madvise(mapping_, std::min(mappingSize_, kReadAheadBytes), MADV_WILLNEED);
  GuardMapping(static_cast<char*>(mapping_), mappingSize_);
#endif
}

void FdSource::Unmap() {
#if PREVOD_MAPS_FILES
  if (map_ == nullptr) return;
  UnguardMapping();
  munmap(mapping_, mappingSize_);
  // Where a plain read would have left it, for whoever reads on.
  lseek(fd_, static_cast<off_t>(offset_ + position_), SEEK_SET);
  map_ = nullptr;
  mapping_ = nullptr;
  mapSize_ = mappingSize_ = 0;
#endif
}

void FdSource::Release(std::size_t end) {
  position_ = std::max(position_, end);
#if PREVOD_MAPS_FILES
  // Whole pages, a few megabytes at a time: they stay in the page cache, but
  // leave this process's memory.
  const std::size_t done =
      static_cast<std::size_t>(map_ - static_cast<const char*>(mapping_)) + end;
  if (map_ == nullptr || done < released_ + kReleaseBytes) return;
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t upTo = done / pageSize * pageSize;
  madvise(static_cast<char*>(mapping_) + released_, upTo - released_, MADV_DONTNEED);
  released_ = upTo;
#endif
}

void FdSource::CheckInPlace(std::size_t end) {
  struct stat status {};
  if (fstat(fd_, &status) != 0) throw FileError(name_, errno);
  if (static_cast<std::uint64_t>(status.st_size) < offset_ + end) {
    throw FileError(name_, std::errc::io_error, messages::kFileShrank);
  }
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
      fd_(name == "-" ? -1 : RetryOnInterrupt([&] {
        return ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      })),
      file_(fd_, name) {
  if (name == "-") return;
  if (fd_ < 0) throw FileError(name, errno);
  if (fstat(fd_, &status_) != 0 || S_ISDIR(status_.st_mode)) {
    const int error = S_ISDIR(status_.st_mode) ? EISDIR : errno;
    ::close(fd_);
    throw FileError(name, error);
  }
  file_.MapRegularFile();
}

Input::~Input() {
  file_.Unmap();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace prevod
