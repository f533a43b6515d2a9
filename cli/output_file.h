// Files of prevod's file modes: writing the result so that no reader ever
// sees a half-written file: a temporary file in the
// target's folder, flushed to disk, renamed over the target.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "batch/stream.h"
#include "cli/fd_stream.h"

namespace prevod {

// Writes to a file descriptor through a buffer; failures name the file.
class FileSink : public batch::Sink {
 public:
  FileSink(int fd, std::string name) : file_(fd, std::move(name)), buffer_(file_) {}
  void Write(std::string_view bytes) override { buffer_.Write(bytes); }
  void Flush() { buffer_.Flush(); }
  // Called once after the first bytes reached the file (a test hook pauses there).
  void OnFirstFlush(void (*hook)()) { file_.OnFirstWrite(hook); }

 private:
  FdSink file_;
  BufferedSink buffer_;
};

// Where a rewritten file goes. Until Commit the target is untouched; an
// OutputFile destroyed without Commit removes its temporary file.
class OutputFile {
 public:
  // A new file at path. An existing regular file is refused unless replace;
  // a device or a pipe that exists (/dev/null, /dev/full) is written directly.
  static std::unique_ptr<OutputFile> NewFile(const std::string& path, bool replace);
  // path rewritten in place; with backup the original stays as path.orig,
  // which must not exist unless replaceBackup. original is the input's status.
  static std::unique_ptr<OutputFile> InPlace(const std::string& path, const struct stat& original,
                                             bool backup, bool replaceBackup);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  batch::Sink& Sink() { return *sink_; }
  // In place: whether what was written is byte for byte the file as it is
  // (flushes first). Throws FileError.
  bool SameAsOriginal();
  // Flushes, syncs and puts the file in place. Throws FileError.
  void Commit();
  // Where the original was kept, as the user named it; empty if nowhere.
  const std::string& ShownBackup() const { return shownBackup_; }

 private:
  enum class Kind { New, Replace, Direct, InPlace };
  OutputFile() = default;
  void CreateTemporary();
  void MakeBackup();

  Kind kind_ = Kind::New;
  std::string target_;  // symbolic links resolved
  std::string shownName_;
  std::string temporary_;
  std::string backup_;
  std::string shownBackup_;
  bool replaceBackup_ = false;
  struct stat original_ {};
  int fd_ = -1;
  bool committed_ = false;
  std::unique_ptr<FileSink> sink_;
};

// The name of the environment variables of two test hooks: when set to a
// path, prevod creates that file and waits for a signal, after the first
// bytes reached the temporary file or right before the rename.
inline constexpr const char* kPauseMidWriteVariable = "PREVOD_TEST_PAUSE_MID_WRITE";
inline constexpr const char* kPauseBeforeRenameVariable = "PREVOD_TEST_PAUSE_BEFORE_RENAME";

}  // namespace prevod
