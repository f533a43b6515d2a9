// The zip container of workbooks, read and written here: every entry that
// does not change is copied byte for byte (local header, compressed data,
// data descriptor), which a zip library that rewrites local headers cannot
// promise. Local headers, the central directory, data descriptors and ZIP64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "batch/stream.h"
#include "batch/types.h"
#include "batch/workbook/compression.h"

namespace batch::workbook {

// The package is no zip file we can read, or is damaged. what() is one line.
class ZipError : public FormError {
 public:
  using FormError::FormError;
};

// Limits against zip bombs: no entry read may inflate past kMaxInflatedBytes,
// nor to more than kMaxRatio times its compressed size once past
// kRatioFloorBytes.
inline constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t{2} << 30;
inline constexpr std::uint64_t kMaxRatio = 1000;
inline constexpr std::uint64_t kRatioFloorBytes = std::uint64_t{1} << 20;

struct ZipEntry {
  std::string Name;
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint32_t Crc = 0;
  std::uint64_t CompressedSize = 0;
  std::uint64_t Size = 0;
  std::uint64_t LocalOffset = 0;  // its local header
  std::uint64_t DataOffset = 0;   // its compressed data
  std::uint64_t End = 0;          // past its data and data descriptor
  std::size_t CentralOffset = 0;  // its record in the central directory
  std::size_t CentralSize = 0;
  bool LocalZip64 = false;  // its local header has a ZIP64 field
};

class ZipArchive {
 public:
  // Throws ZipError. bytes must outlive the archive.
  explicit ZipArchive(std::string_view bytes);

  std::string_view Bytes() const { return bytes_; }
  // In the order of the central directory.
  const std::vector<ZipEntry>& Entries() const { return entries_; }
  // Indices of Entries in the order of the file.
  const std::vector<std::size_t>& FileOrder() const { return fileOrder_; }
  const ZipEntry* Find(std::string_view name) const;

  std::uint64_t CentralOffset() const { return centralOffset_; }
  std::uint64_t CentralSize() const { return centralSize_; }
  // The end records: a ZIP64 end record and its locator (or nothing), then
  // the end of central directory record with its comment.
  std::size_t EndRecordsOffset() const { return endRecords_; }
  std::size_t Zip64EndOffset() const { return zip64End_; }  // npos where none
  std::size_t EndOffset() const { return end_; }

 private:
  std::string_view bytes_;
  std::vector<ZipEntry> entries_;
  std::vector<std::size_t> fileOrder_;
  std::uint64_t centralOffset_ = 0;
  std::uint64_t centralSize_ = 0;
  std::size_t endRecords_ = 0;
  std::size_t zip64End_ = std::string_view::npos;
  std::size_t end_ = 0;
};

// An entry's data as it inflates, checked against its size and CRC and
// against the limits. Read returns 0 at its end; throws ZipError.
class EntryReader {
 public:
  EntryReader(const ZipArchive& archive, const ZipEntry& entry, Compression& compression);
  std::size_t Read(char* buffer, std::size_t size);

 private:
  void Fill();
  const ZipEntry& entry_;
  Compression& compression_;
  std::unique_ptr<Inflater> inflater_;
  std::string_view input_;
  std::string pending_;
  std::size_t pendingRead_ = 0;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool ended_ = false;
};

// Writes the archive again: each entry, in the order of the file, either
// copied as it was or replaced by new data; then the central directory with
// every record as it was but for the sizes, CRC and offsets that moved.
class ZipWriter {
 public:
  ZipWriter(const ZipArchive& archive, Sink& sink, Compression& compression);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  void Copy(const ZipEntry& entry);
  // The entry's new data goes to the returned sink, deflated, until
  // EndReplace. Its local header is the old one, marked as followed by a
  // data descriptor.
  Sink& BeginReplace(const ZipEntry& entry);
  void EndReplace();
  void Finish();

 private:
  class EntrySink;
  struct Placed {
    std::uint64_t Offset = 0;
    bool Replaced = false;
    std::uint32_t Crc = 0;
    std::uint64_t CompressedSize = 0, Size = 0;
  };
  void Put(std::string_view bytes);

  const ZipArchive& archive_;
  Sink& sink_;
  Compression& compression_;
  std::uint64_t written_ = 0;
  std::vector<Placed> placed_;  // by the index of Entries
  std::unique_ptr<EntrySink> current_;
  std::size_t currentIndex_ = 0;
};

}  // namespace batch::workbook
