/*
 * Parses a zip container held in memory, inflates single entries out of it, and writes it again
 * with chosen entries replaced. The archive's constructor works backwards: end record, ZIP64
 * records, central directory, then each local header, so that later code can slice by the stored
 * offsets without checking again. The writer takes Copy, or BeginReplace and EndReplace, for each
 * entry, and Finish last. One running count of bytes written gives the new offsets, kept per entry
 * until Finish patches them into the old central records. Records keep their length, so a value
 * changes in place or the write is refused.
 */
#include "batch/workbook/zip.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace batch::workbook {

namespace {

// Signatures are compared as little-endian numbers: the bytes 50 4b 03 04 in the file read as
// 0x04034b50.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint16_t kZip64Field = 0x0001;
constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kFlagDescriptor = 8;
// A 32-bit field holding this value is a marker: the real number is in the ZIP64 field. A real
// value must therefore stay below it to be written in 32 bits.
constexpr std::uint32_t kFull32 = 0xFFFFFFFF;
// These three are the fixed parts of the records; names, extra fields and comments of variable
// length follow them.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;

// Reads a little-endian number by taking the highest byte first and shifting it up. The cast to
// unsigned char keeps a byte such as 0x80 from being sign-extended over the bytes already
// gathered. There is no range check here: the caller must know that at + width lies within bytes.
std::uint64_t Get(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}
std::uint16_t Get16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Get(bytes, at, 2));
}
std::uint32_t Get32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Get(bytes, at, 4));
}
// Overwrites width bytes in place, lowest first, and drops any higher bits of value. Callers check
// beforehand that the value fits.
void Set(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
  }
}
void Append(std::string& bytes, std::uint64_t value, int width) {
  bytes.resize(bytes.size() + static_cast<std::size_t>(width));
  Set(bytes, bytes.size() - static_cast<std::size_t>(width), value, width);
}

// Being noreturn, it lets callers go on after a failed check as if the condition held.
[[noreturn]] void Corrupt(const char* form, std::vector<std::string> values = {}) {
  throw ZipError(MessageForm{form, std::move(values)});
}

// Where the ZIP64 field's value lies among a record's extra fields; npos
// where it has none.
std::size_t FindZip64Field(std::string_view extra, std::size_t& size) {
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::uint16_t id = Get16(extra, at);
    const std::uint16_t length = Get16(extra, at + 2);
    // A field that claims more than is left ends the search as if there were no ZIP64 field; the
    // caller decides whether that is an error.
    if (at + 4 + length > extra.size()) return std::string_view::npos;
    if (id == kZip64Field) {
      size = length;
      return at + 4;
    }
    // Four bytes of id and length, then the data: a field of length 5 at 0 puts the next one at 9.
    at += 4 + length;
  }
  return std::string_view::npos;
}

// The ZIP64 values of a central record: each field that is full in 32 bits
// is in the ZIP64 field, in the order size, compressed size, offset.
struct Zip64Slots {
  // Positions count from the start of the central record, not of the extra field, so the same slot
  // serves to read the value and to overwrite it. npos means that the 32-bit field holds the value
  // itself.
  std::size_t Size = std::string_view::npos;
  std::size_t CompressedSize = std::string_view::npos;
  std::size_t Offset = std::string_view::npos;
};

Zip64Slots ReadZip64Slots(std::string_view record, std::size_t extraAt, std::size_t extraLength,
                          bool size, bool compressed, bool offset) {
  Zip64Slots slots;
  if (!size && !compressed && !offset) return slots;
  std::size_t length = 0;
  const std::size_t field = FindZip64Field(record.substr(extraAt, extraLength), length);
  if (field == std::string_view::npos)
    Corrupt(N_("damaged zip file: a ZIP64 size without its field"));
  std::size_t at = 0;
  // Only wanted values take up room, so a slot's place depends on the ones before it. With size
  // and offset full but compressed size not, size is at 0 of the field and offset at 8, not 16.
  // The calls below must keep this order.
  const auto take = [&](bool wanted, std::size_t& slot) {
    if (!wanted) return;
    if (at + 8 > length) Corrupt(N_("damaged zip file: a short ZIP64 field"));
    slot = extraAt + field + at;
    at += 8;
  };
  take(size, slots.Size);
  take(compressed, slots.CompressedSize);
  take(offset, slots.Offset);
  return slots;
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes) : bytes_(bytes) {
  // Besides refusing short files, this keeps the subtraction of kEndSize below from wrapping.
  if (bytes.size() < kEndSize) Corrupt(N_("damaged zip file: too short to be a zip file"));
  // The end record: the last signature whose comment reaches the end.
  const std::size_t lowest =
      bytes.size() > kEndSize + 0xFFFF ? bytes.size() - kEndSize - 0xFFFF : 0;
  std::size_t found = std::string_view::npos;
  // Searches backwards, since a comment of up to 65535 bytes may follow the record. The decrement
  // comes after the test, so the body sees bytes.size() - 22 first and lowest last: for a file of
  // exactly 22 bytes, at starts as 1 and the body runs once with 0.
  for (std::size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
    if (Get32(bytes, at) == kEndSignature &&
        at + kEndSize + Get16(bytes, at + 20) == bytes.size()) {
      found = at;
      break;
    }
  }
  if (found == std::string_view::npos)
    Corrupt(N_("damaged zip file: no end of central directory (cut short?)"));
  end_ = found;
  endRecords_ = found;
  std::uint64_t count = Get16(bytes, found + 10);
  centralSize_ = Get32(bytes, found + 12);
  centralOffset_ = Get32(bytes, found + 16);
  if (Get16(bytes, found + 4) != 0 || Get16(bytes, found + 6) != 0) {
    throw ZipError(MessageForm{N_("a zip file split over several disks")});
  }
  // The ZIP64 locator, where there is one, is the 20 bytes just before the end record; its 8-byte
  // offset begins at its byte 8, hence found - 12.
  if (found >= 20 && Get32(bytes, found - 20) == kZip64LocatorSignature) {
    const std::uint64_t at = Get(bytes, found - 12, 8);
    // The order of the tests matters: the first keeps the subtraction from wrapping, and the
    // second leaves the 56 bytes that the reads up to offset 48 + 8 need.
    if (at > found - 20 || found - 20 - at < 56 || Get32(bytes, at) != kZip64EndSignature) {
      Corrupt(N_("damaged zip file: a bad ZIP64 end record"));
    }
    zip64End_ = static_cast<std::size_t>(at);
    endRecords_ = zip64End_;
    count = Get(bytes, zip64End_ + 32, 8);
    centralSize_ = Get(bytes, zip64End_ + 40, 8);
    centralOffset_ = Get(bytes, zip64End_ + 48, 8);
  }
  // The directory must end exactly where the end records begin. With end records at 5000 and an
  // offset of 4000, only a size of 1000 passes; a gap, or data put in front of the archive, is
  // refused.
  if (centralOffset_ > endRecords_ || centralSize_ != endRecords_ - centralOffset_) {
    Corrupt(N_("damaged zip file: the central directory is not where its end record says"));
  }
  // Bounds the count before it is used to reserve memory: a directory of 460 bytes can hold at
  // most 10 records.
  if (count > centralSize_ / kCentralSize)
    Corrupt(N_("damaged zip file: more entries than the central directory holds"));
  std::size_t at = static_cast<std::size_t>(centralOffset_);
  entries_.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at + kCentralSize > endRecords_ || Get32(bytes, at) != kCentralSignature) {
      Corrupt(N_("damaged zip file: a bad central directory record"));
    }
    const std::size_t nameLength = Get16(bytes, at + 28);
    const std::size_t extraLength = Get16(bytes, at + 30);
    const std::size_t commentLength = Get16(bytes, at + 32);
    const std::size_t size = kCentralSize + nameLength + extraLength + commentLength;
    if (at + size > endRecords_)
      Corrupt(N_("damaged zip file: a central directory record past its end"));
    const std::string_view record = bytes.substr(at, size);
    ZipEntry entry;
    entry.Flags = Get16(record, 8);
    entry.Method = Get16(record, 10);
    entry.Crc = Get32(record, 16);
    entry.CompressedSize = Get32(record, 20);
    entry.Size = Get32(record, 24);
    entry.LocalOffset = Get32(record, 42);
    entry.Name = std::string(record.substr(kCentralSize, nameLength));
    // Only fields that read as full are looked up in the ZIP64 field; the others keep their 32-bit
    // values.
    const Zip64Slots slots =
        ReadZip64Slots(record, kCentralSize + nameLength, extraLength, entry.Size == kFull32,
                       entry.CompressedSize == kFull32, entry.LocalOffset == kFull32);
    if (slots.Size != std::string_view::npos) entry.Size = Get(record, slots.Size, 8);
    if (slots.CompressedSize != std::string_view::npos) {
      entry.CompressedSize = Get(record, slots.CompressedSize, 8);
    }
    if (slots.Offset != std::string_view::npos) entry.LocalOffset = Get(record, slots.Offset, 8);
    entry.CentralOffset = at;
    entry.CentralSize = size;

    const std::uint64_t local = entry.LocalOffset;
    if (local + kLocalSize > centralOffset_ ||
        Get32(bytes, static_cast<std::size_t>(local)) != kLocalSignature) {
      Corrupt(N_("damaged zip file: a bad local header for {}"), {entry.Name});
    }
    const std::size_t localAt = static_cast<std::size_t>(local);
    // The local header has its own name and extra lengths, which may differ from the central
    // record's, so the data offset must be worked out from these.
    const std::size_t localName = Get16(bytes, localAt + 26);
    const std::size_t localExtra = Get16(bytes, localAt + 28);
    if (localAt + kLocalSize + localName + localExtra > centralOffset_) {
      Corrupt(N_("damaged zip file: a bad local header for {}"), {entry.Name});
    }
    std::size_t zip64Length = 0;
    entry.LocalZip64 = FindZip64Field(bytes.substr(localAt + kLocalSize + localName, localExtra),
                                      zip64Length) != std::string_view::npos;
    entry.DataOffset = local + kLocalSize + localName + localExtra;
    // Compares by subtraction, since adding a huge 64-bit compressed size to the offset could wrap
    // and pass.
    if (entry.DataOffset > centralOffset_ ||
        entry.CompressedSize > centralOffset_ - entry.DataOffset) {
      Corrupt(N_("damaged zip file: {} reaches past the end of the data"), {entry.Name});
    }
    entry.End = entry.DataOffset + entry.CompressedSize;
    if (entry.Flags & kFlagDescriptor) {
      // A descriptor is a CRC and two sizes: 4 + 4 + 4 bytes, or 4 + 8 + 8 with ZIP64. Its
      // signature is optional and adds 4. Data ending at 1000 with a signed 32-bit descriptor
      // gives an End of 1016, which Copy takes along.
      std::uint64_t length = entry.LocalZip64 ? 20 : 12;
      if (entry.End + 4 <= centralOffset_ &&
          Get32(bytes, static_cast<std::size_t>(entry.End)) == kDescriptorSignature) {
        length += 4;
      }
      if (length > centralOffset_ - entry.End)
        Corrupt(N_("damaged zip file: {}: its data descriptor is cut"), {entry.Name});
      entry.End += length;
    }
    entries_.push_back(std::move(entry));
    at += size;
  }
  if (at != endRecords_)
    Corrupt(N_("damaged zip file: bytes after the central directory's records"));

  // The directory may list entries in another order than their data, so the order of the file is
  // kept apart as indices; entries_ itself stays in directory order, which Finish relies on.
  fileOrder_.resize(entries_.size());
  for (std::size_t i = 0; i < fileOrder_.size(); ++i) fileOrder_[i] = i;
  std::sort(fileOrder_.begin(), fileOrder_.end(), [this](std::size_t a, std::size_t b) {
    return entries_[a].LocalOffset < entries_[b].LocalOffset;
  });
  // Entries that share bytes are a zip bomb's trick, or damage.
  for (std::size_t i = 1; i < fileOrder_.size(); ++i) {
    // Comparing neighbours is enough: sorted by start, if each entry ends before the next one
    // begins, no two can overlap. Gaps between entries are allowed.
    if (entries_[fileOrder_[i - 1]].End > entries_[fileOrder_[i]].LocalOffset) {
      Corrupt(N_("damaged zip file: entries overlap"));
    }
  }
  // The views point into the entries' names, so they are gathered only after entries_ has stopped
  // growing; a reallocation could leave them dangling.
  std::vector<std::string_view> names;
  for (const ZipEntry& entry : entries_) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  if (std::adjacent_find(names.begin(), names.end()) != names.end()) {
    Corrupt(N_("damaged zip file: two entries of the same name"));
  }
}

// Matches the whole name, case included. The pointer leads into entries_, so it lives as long as
// the archive and can be handed to ZipWriter, which needs the element itself.
const ZipEntry* ZipArchive::Find(std::string_view name) const {
  for (const ZipEntry& entry : entries_) {
    if (entry.Name == name) return &entry;
  }
  return nullptr;
}

// Refuses what cannot be read before any data is touched. The reader keeps references to the entry
// and the compression and a view of the archive's bytes, so all of them must outlive it.
EntryReader::EntryReader(const ZipArchive& archive, const ZipEntry& entry, Compression& compression)
    : entry_(entry), compression_(compression) {
  if (entry.Flags & kFlagEncrypted)
    throw ZipError(MessageForm{N_("{} is encrypted"), {entry.Name}});
  if (entry.Method != 0 && entry.Method != 8) {
    throw ZipError(MessageForm{N_("{}: compression method {} is not deflate"),
                               {entry.Name, std::to_string(entry.Method)}});
  }
  // The ratio test divides rather than multiplies, so it cannot overflow. A stated size of 2097152
  // gives 2097: a compressed size of 2097 passes and 2096 is refused.
  if (entry.Size > kMaxInflatedBytes ||
      (entry.Size > kRatioFloorBytes && entry.Size / kMaxRatio > entry.CompressedSize)) {
    throw ZipError(MessageForm{
        N_("{} would inflate to {} bytes, past the limit of 2 GiB or 1000 times its size (a zip "
           "bomb?)"),
        {entry.Name, std::to_string(entry.Size)}});
  }
  input_ = archive.Bytes().substr(static_cast<std::size_t>(entry.DataOffset),
                                  static_cast<std::size_t>(entry.CompressedSize));
  // For a stored entry inflater_ stays null, which is how Fill tells the two methods apart.
  if (entry.Method == 8) inflater_ = compression.NewInflater();
}

// Replaces the used-up piece with the next one. After the end it leaves pending_ empty, which Read
// reports as 0.
void EntryReader::Fill() {
  pending_.clear();
  pendingRead_ = 0;
  if (ended_) return;
  if (!inflater_) {
    pending_.assign(input_.substr(0, 1 << 16));
    input_.remove_prefix(pending_.size());
    ended_ = input_.empty();
  } else {
    // The inflater may take input without yielding output yet. Leaving with an empty piece then
    // would look like the end to Read's caller, so it goes on until there are bytes or the stream
    // ends.
    while (pending_.empty() && !ended_) {
      const std::size_t before = input_.size();
      try {
        ended_ = inflater_->Inflate(input_, pending_, 1 << 16);
      } catch (const std::runtime_error&) {
        throw ZipError(MessageForm{N_("damaged zip file: {} does not inflate"), {entry_.Name}});
      }
      // A round that neither took input nor gave output would repeat for ever; it means that the
      // data stopped before the stream's end.
      if (!ended_ && pending_.empty() && input_.size() == before) {
        throw ZipError(MessageForm{N_("damaged zip file: {} is cut short"), {entry_.Name}});
      }
    }
  }
  produced_ += pending_.size();
  // Checked at each piece, so wrong data is stopped soon after it passes the stated size, which
  // the constructor has already held to the limits.
  if (produced_ > entry_.Size) {
    throw ZipError(
        MessageForm{N_("{} inflates past its stated size (a zip bomb?)"), {entry_.Name}});
  }
  crc_ = compression_.Crc32(crc_, pending_);
  // Size and CRC are known only at the end, so earlier pieces have been handed out by then. A
  // caller must read until 0 before relying on the data.
  if (ended_ && (produced_ != entry_.Size || crc_ != entry_.Crc)) {
    throw ZipError(
        MessageForm{N_("damaged zip file: {} fails its size or CRC check"), {entry_.Name}});
  }
}

// May return fewer bytes than asked for, as it hands out at most what is left of one piece.
std::size_t EntryReader::Read(char* buffer, std::size_t size) {
  if (pendingRead_ == pending_.size()) Fill();
  const std::size_t n = std::min(size, pending_.size() - pendingRead_);
  std::memcpy(buffer, pending_.data() + pendingRead_, n);
  pendingRead_ += n;
  return n;
}

// Takes an entry's new data, deflates it and passes it on through the writer's Put. The CRC and
// size count the plain bytes as they arrive, while the compressed size grows only when output is
// drained, so it is final only after Finish.
class ZipWriter::EntrySink : public Sink {
 public:
  EntrySink(ZipWriter& writer, std::unique_ptr<Deflater> deflater)
      : writer_(writer), deflater_(std::move(deflater)) {}
  // Small writes (a cell at a time) gather into pieces of 64 KiB first.
  void Write(std::string_view bytes) override {
    size_ += bytes.size();
    crc_ = writer_.compression_.Crc32(crc_, bytes);
    pending_.append(bytes);
    if (pending_.size() >= 1 << 16) {
      deflater_->Deflate(pending_, out_);
      pending_.clear();
      if (out_.size() >= 1 << 16) Drain();
    }
  }
  void Finish() {
    // Deflates the remainder below 64 KiB, then lets the deflater close its stream. The last Drain
    // must follow both, or the tail would be missing from the output and from the compressed size.
    deflater_->Deflate(pending_, out_);
    pending_.clear();
    deflater_->Finish(out_);
    Drain();
  }
  std::uint32_t Crc() const { return crc_; }
  std::uint64_t Size() const { return size_; }
  std::uint64_t CompressedSize() const { return compressed_; }

 private:
  void Drain() {
    compressed_ += out_.size();
    writer_.Put(out_);
    out_.clear();
  }
  ZipWriter& writer_;
  std::unique_ptr<Deflater> deflater_;
  std::string pending_;
  std::string out_;
  std::uint32_t crc_ = 0;
  std::uint64_t size_ = 0, compressed_ = 0;
};

// Each entry gets a slot with offset 0, so every one must be copied or replaced before Finish, or
// its record would point at the start of the output.
ZipWriter::ZipWriter(const ZipArchive& archive, Sink& sink, Compression& compression)
    : archive_(archive),
      sink_(sink),
      compression_(compression),
      placed_(archive.Entries().size()) {}

// Defined here because destroying the unique_ptr needs the complete EntrySink, which the header
// only declares.
ZipWriter::~ZipWriter() = default;

// All output must go through here: written_ serves as the offset of whatever comes next.
void ZipWriter::Put(std::string_view bytes) {
  sink_.Write(bytes);
  written_ += bytes.size();
}

void ZipWriter::Copy(const ZipEntry& entry) {
  // The index comes from the entry's address, so entry must be an element of the archive's
  // Entries, not a copy of one.
  const std::size_t index = static_cast<std::size_t>(&entry - archive_.Entries().data());
  placed_[index].Offset = written_;
  Put(archive_.Bytes().substr(static_cast<std::size_t>(entry.LocalOffset),
                              static_cast<std::size_t>(entry.End - entry.LocalOffset)));
}

Sink& ZipWriter::BeginReplace(const ZipEntry& entry) {
  currentIndex_ = static_cast<std::size_t>(&entry - archive_.Entries().data());
  placed_[currentIndex_].Offset = written_;
  std::string header(
      archive_.Bytes().substr(static_cast<std::size_t>(entry.LocalOffset),
                              static_cast<std::size_t>(entry.DataOffset - entry.LocalOffset)));
  // CRC and sizes are not known until the data has gone out, so the header defers them to a
  // descriptor. The method becomes deflate even if the old entry was stored. The header's length
  // does not change.
  Set(header, 6, Get16(header, 6) | kFlagDescriptor, 2);
  Set(header, 8, 8, 2);
  Set(header, 14, 0, 4);
  // A full size is left as it is, since it sends readers to the ZIP64 field, whose values are
  // zeroed below while its id and length stay.
  if (Get32(header, 18) != kFull32) Set(header, 18, 0, 4);
  if (Get32(header, 22) != kFull32) Set(header, 22, 0, 4);
  std::size_t length = 0;
  const std::size_t extraAt = kLocalSize + Get16(header, 26);
  const std::size_t field = FindZip64Field(std::string_view(header).substr(extraAt), length);
  if (field != std::string_view::npos) {
    for (std::size_t i = 0; i < length; ++i) header[extraAt + field + i] = 0;
  }
  Put(header);
  current_ = std::make_unique<EntrySink>(*this, compression_.NewDeflater());
  return *current_;
}

// Needs a BeginReplace before it, and ends the life of the sink which that returned. The sink is
// finished first, as the sizes are not final until then.
void ZipWriter::EndReplace() {
  current_->Finish();
  Placed& placed = placed_[currentIndex_];
  placed.Replaced = true;
  placed.Crc = current_->Crc();
  placed.Size = current_->Size();
  placed.CompressedSize = current_->CompressedSize();
  // The width follows the local header, which is already written: a reader takes 8-byte sizes only
  // where that header has a ZIP64 field. Without one, a size of 0xFFFFFFFF or more cannot be
  // expressed, and the write fails.
  const bool wide = archive_.Entries()[currentIndex_].LocalZip64;
  if (!wide && (placed.Size >= kFull32 || placed.CompressedSize >= kFull32)) {
    throw ZipError(
        MessageForm{N_("{}: too large to write"), {archive_.Entries()[currentIndex_].Name}});
  }
  std::string descriptor;
  Append(descriptor, kDescriptorSignature, 4);
  Append(descriptor, placed.Crc, 4);
  Append(descriptor, placed.CompressedSize, wide ? 8 : 4);
  Append(descriptor, placed.Size, wide ? 8 : 4);
  Put(descriptor);
  current_.reset();
}

void ZipWriter::Finish() {
  const std::string_view bytes = archive_.Bytes();
  const std::uint64_t centralOffset = written_;
  // Writes a value where the old record kept it: in its ZIP64 slot if it has one, even when the
  // new value is small, and otherwise in 32 bits. No slot is ever added, as that would change the
  // record's length.
  const auto put64 = [](std::string& record, std::size_t slot32, std::size_t slot64,
                        std::uint64_t value, const std::string& name) {
    if (slot64 != std::string_view::npos) {
      Set(record, slot64, value, 8);
    } else if (value < kFull32) {
      Set(record, slot32, value, 4);
    } else {
      throw ZipError(MessageForm{N_("{}: too large to write without ZIP64"), {name}});
    }
  };
  for (std::size_t i = 0; i < archive_.Entries().size(); ++i) {
    const ZipEntry& entry = archive_.Entries()[i];
    const Placed& placed = placed_[i];
    std::string record(bytes.substr(entry.CentralOffset, entry.CentralSize));
    const std::size_t nameLength = Get16(record, 28);
    const Zip64Slots slots = ReadZip64Slots(
        record, kCentralSize + nameLength, Get16(record, 30), Get32(record, 24) == kFull32,
        Get32(record, 20) == kFull32, Get32(record, 42) == kFull32);
    // Copied entries need this too: if a replaced entry before them grew by 100 bytes, an offset
    // of 5000 becomes 5100.
    put64(record, 42, slots.Offset, placed.Offset, entry.Name);
    if (placed.Replaced) {
      Set(record, 8, Get16(record, 8) | kFlagDescriptor, 2);
      Set(record, 10, 8, 2);
      Set(record, 16, placed.Crc, 4);
      put64(record, 20, slots.CompressedSize, placed.CompressedSize, entry.Name);
      put64(record, 24, slots.Size, placed.Size, entry.Name);
    }
    Put(record);
  }
  const std::uint64_t centralSize = written_ - centralOffset;
  // The end records are taken over with their comment and entry counts, which still hold because
  // no entry is added or dropped.
  std::string records(bytes.substr(archive_.EndRecordsOffset()));
  const std::size_t end = archive_.EndOffset() - archive_.EndRecordsOffset();
  if (archive_.Zip64EndOffset() != std::string_view::npos) {
    Set(records, 40, centralSize, 8);
    Set(records, 48, centralOffset, 8);
    // The locator starts 20 bytes before the end record and its offset field 8 bytes later.
    // written_ is the right value only until these records are put, since the ZIP64 end record
    // comes first among them.
    Set(records, end - 12, written_, 8);  // the locator: where the ZIP64 end record is
  }
  // A full field stays, as its value is in the ZIP64 end record; any other must still fit in 32
  // bits.
  if (Get32(records, end + 12) != kFull32) {
    put64(records, end + 12, std::string_view::npos, centralSize, "the central directory");
  }
  if (Get32(records, end + 16) != kFull32) {
    put64(records, end + 16, std::string_view::npos, centralOffset, "the central directory");
  }
  Put(records);
}

}  // namespace batch::workbook
