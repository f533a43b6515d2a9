#include "cli/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/file_mode_texts.h"

namespace prevod {

namespace {

constexpr std::string_view kTemporarySuffix = ".prevod-XXXXXX";
constexpr std::string_view kBackupSuffix = ".orig";

// The temporary file a signal must not leave behind. A kill that cannot be
// caught leaves it (the target is untouched all the same).
char pendingTemporary[PATH_MAX + 1] = {};

// A signal handler, with C linkage as signal expects.
extern "C" void RemoveTemporaryAndDie(int signalNumber);
extern "C" void RemoveTemporaryAndDie(int signalNumber) {
  if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void GuardTemporary(const std::string& path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // nohup and the like: still ignored
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
  }
}

void UnguardTemporary() {
  pendingTemporary[0] = '\0';
}

std::string Directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A new name beside path for a file that is not yet in place.
std::string TemporaryName(const std::string& path) {
  return Directory(path) + "/." + BaseName(path) + std::string(kTemporarySuffix);
}

// A symbolic link is followed, so the file it names is the one rewritten.
std::string ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // some file systems cannot sync a folder; the rename itself is done
  close(fd);
}

void PauseForTest(const char* variable) {
  const char* marker = std::getenv(variable);
  if (marker == nullptr || *marker == '\0') return;
  const int fd = open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  for (;;) pause();
}

void PauseMidWrite() {
  PauseForTest(kPauseMidWriteVariable);
}

// A temporary file beside the file shown as shownName; what says what it
// cannot write where it fails ("cannot write its new copy in {}").
int CreateTemporaryFile(std::string& name, const std::string& shownName, Message what) {
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw FileError(shownName, std::errc(error),
                    WithValue(what, Directory(name)) + ": " + std::strerror(error));
  }
  name.assign(pattern.data());
  return fd;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::NewFile(const std::string& path, bool replace) {
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->shownName_ = path;
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
      // A device or a pipe: there is no file to keep whole.
      file->kind_ = Kind::Direct;
      file->fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
      if (file->fd_ < 0) throw FileError(path, errno);
      file->sink_ = std::make_unique<FileSink>(file->fd_, path);
      return file;
    }
    if (S_ISDIR(existing.st_mode)) throw FileError(path, EISDIR);
    if (!replace) throw FileError(path, std::errc::file_exists, file_texts::kFileExists);
    file->kind_ = Kind::Replace;
    file->target_ = ResolvedPath(path);
    file->original_ = existing;  // the replaced file's permissions, as cp keeps them
  } else {
    file->kind_ = Kind::New;
    file->target_ = path;
  }
  file->CreateTemporary();
  return file;
}

std::unique_ptr<OutputFile> OutputFile::InPlace(const std::string& path,
                                                const struct stat& original, bool backup,
                                                bool replaceBackup) {
  if (!S_ISREG(original.st_mode)) {
    throw FileError(path, std::errc::invalid_argument, file_texts::kNotRegular);
  }
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->kind_ = Kind::InPlace;
  file->shownName_ = path;
  file->target_ = ResolvedPath(path);
  file->original_ = original;
  if (backup) {
    file->backup_ = file->target_ + std::string(kBackupSuffix);
    // Beside the file a symbolic link names, which the user may not know.
    struct stat link {};
    const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    file->shownBackup_ = isLink ? file->backup_ : path + std::string(kBackupSuffix);
    file->replaceBackup_ = replaceBackup;
    struct stat existing {};
    if (!replaceBackup && lstat(file->backup_.c_str(), &existing) == 0) {
      throw FileError(path + std::string(kBackupSuffix), std::errc::file_exists,
                      file_texts::kBackupExists);
    }
  }
  file->CreateTemporary();
  return file;
}

void OutputFile::CreateTemporary() {
  temporary_ = TemporaryName(target_);
  fd_ = CreateTemporaryFile(temporary_, shownName_,
                            kind_ == Kind::InPlace ? file_texts::kCannotWriteNewCopy
                                                    : file_texts::kCannotWriteNewFile);
  GuardTemporary(temporary_);
  sink_ = std::make_unique<FileSink>(fd_, shownName_);
  sink_->OnFirstFlush(PauseMidWrite);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporary_.empty()) {
    unlink(temporary_.c_str());
    UnguardTemporary();
  }
}

// The original stays under a second name: a hard link, or where the file
// system has none, a copy; either is made under a temporary name first.
void OutputFile::MakeBackup() {
  if (backup_.empty()) return;
  if (!replaceBackup_ && link(target_.c_str(), backup_.c_str()) == 0) return;
  if (!replaceBackup_ && errno == EEXIST) throw FileError(backup_, EEXIST);
  std::string staged = TemporaryName(backup_);
  const int stagedFd = CreateTemporaryFile(staged, shownName_, file_texts::kCannotWriteBackup);
  close(stagedFd);
  unlink(staged.c_str());
  if (link(target_.c_str(), staged.c_str()) != 0) {
    const int copyFd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (copyFd < 0) throw FileError(backup_, errno);
    try {
      const int originalFd = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
      if (originalFd < 0) throw FileError(target_, errno);
      FdSource original(originalFd, target_);
      FileSink copy(copyFd, backup_);
      std::vector<char> chunk(1 << 16);
      try {
        for (std::size_t got; (got = original.Read(chunk.data(), chunk.size())) > 0;) {
          copy.Write({chunk.data(), got});
        }
      } catch (...) {
        close(originalFd);
        throw;
      }
      close(originalFd);
      copy.Flush();
      if (fchmod(copyFd, original_.st_mode & 07777) != 0 || fsync(copyFd) != 0) {
        throw FileError(backup_, errno);
      }
    } catch (...) {
      close(copyFd);
      unlink(staged.c_str());
      throw;
    }
    close(copyFd);
  }
  if (rename(staged.c_str(), backup_.c_str()) != 0) {
    const int error = errno;
    unlink(staged.c_str());
    throw FileError(backup_, error);
  }
}

bool OutputFile::SameAsOriginal() {
  sink_->Flush();
  struct stat written {};
  if (fstat(fd_, &written) != 0) throw FileError(shownName_, errno);
  if (written.st_size != original_.st_size) return false;
  const int originalFd = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  if (originalFd < 0) throw FileError(shownName_, errno);
  std::vector<char> ours(1 << 16);
  std::vector<char> theirs(ours.size());
  bool same = true;
  for (off_t at = 0; same && at < written.st_size;) {
    const ssize_t got = RetryOnInterrupt([&] { return pread(fd_, ours.data(), ours.size(), at); });
    const ssize_t gotOriginal = got <= 0 ? got : RetryOnInterrupt([&] {
      return pread(originalFd, theirs.data(), static_cast<std::size_t>(got), at);
    });
    if (got <= 0 || gotOriginal != got) {
      same = false;  // a read error or a file that changed meanwhile: rewrite it
      break;
    }
    same = std::memcmp(ours.data(), theirs.data(), static_cast<std::size_t>(got)) == 0;
    at += got;
  }
  close(originalFd);
  return same;
}

void OutputFile::Commit() {
  sink_->Flush();
  if (kind_ == Kind::Direct) {
    committed_ = true;
    return;
  }
  const mode_t mode = kind_ == Kind::New ? NewFileMode() : (original_.st_mode & 07777);
  if (fchmod(fd_, mode) != 0) throw FileError(shownName_, errno);
  if (kind_ == Kind::InPlace && fchown(fd_, original_.st_uid, original_.st_gid) != 0 &&
      errno != EPERM) {
    throw FileError(shownName_, errno);
  }
  if (fsync(fd_) != 0) throw FileError(shownName_, errno);
  if (close(fd_) != 0) {
    fd_ = -1;
    throw FileError(shownName_, errno);
  }
  fd_ = -1;
  MakeBackup();
  PauseForTest(kPauseBeforeRenameVariable);
  if (kind_ == Kind::New) {
    // link, unlike rename, fails if someone made the file meanwhile.
    if (link(temporary_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      if (error == EEXIST) {
        throw FileError(shownName_, std::errc::file_exists, file_texts::kFileExists);
      }
      struct stat existing {};
      if (lstat(target_.c_str(), &existing) == 0) throw FileError(shownName_, EEXIST);
      if (rename(temporary_.c_str(), target_.c_str()) != 0) throw FileError(shownName_, errno);
    } else {
      unlink(temporary_.c_str());
    }
  } else if (rename(temporary_.c_str(), target_.c_str()) != 0) {
    throw FileError(shownName_, errno);
  }
  committed_ = true;
  UnguardTemporary();
  SyncDirectory(Directory(target_));
}

}  // namespace prevod
