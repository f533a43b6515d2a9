/*
 * Raw deflate and inflate run in pako's JavaScript, while the CRC is computed here in C++. A
 * PakoInflater or PakoDeflater holds only a number, the index of its stream in Module.pakoStreams.
 * PakoPush hands input to that stream, whose onData queues the output chunks, and PakoTake copies
 * them into the caller's string. The constructor opens the stream and the destructor closes it.
 */
#include "web/pako_compression.h"

#include <emscripten.h>

#include <array>
#include <stdexcept>

#include "renumbering/message_mark.h"

namespace web {

namespace {

// Streams of pako, by number; their output waits in JavaScript until taken.
// (JavaScript that clang-format leaves as it is: no => and no ===.)
EM_JS(int, PakoOpen, (int deflate), {
  const stream = deflate ? new pako.Deflate({raw : true}) : new pako.Inflate({raw : true});
  stream.pending = [];
  stream.pendingSize = 0;
  stream.onData = function(chunk) {
    stream.pending.push(chunk);
    // Kept equal to the bytes left in pending: PakoTake subtracts what it moves, and PakoPending
    // answers from it without walking the chunks.
    stream.pendingSize += chunk.length;
  };
  Module.pakoStreams = Module.pakoStreams || [];
  Module.pakoStreams.push(stream);
  return Module.pakoStreams.length - 1;
});
// Feeds bytes (finish: the last of them); 1 once the stream ended, -1 on
// bad data.
EM_JS(int, PakoPush, (int id, const char* bytes, std::size_t size, int finish), {
  const stream = Module.pakoStreams[id];
  if (stream.ended) return 1;
  stream.push(HEAPU8.slice(bytes, bytes + size), finish ? true : false);
  if (stream.err) return -1;
  return stream.ended ? 1 : 0;
});
// Moves at most room bytes of output into the core's memory; how many.
EM_JS(std::size_t, PakoTake, (int id, char* out, std::size_t room), {
  const stream = Module.pakoStreams[id];
  let taken = 0;
  while (taken < room && stream.pending.length > 0) {
    // A chunk larger than the room left is split and its rest stays at the front. With chunks of 6
    // and 8 bytes and room 10, it takes 6, then 4, and leaves 4.
    const chunk = stream.pending[0];
    const n = Math.min(chunk.length, room - taken);
    HEAPU8.set(chunk.subarray(0, n), out + taken);
    taken += n;
    if (n == chunk.length) {
      stream.pending.shift();
    } else {
      stream.pending[0] = chunk.subarray(n);
    }
  }
  stream.pendingSize -= taken;
  return taken;
});
EM_JS(std::size_t, PakoPending, (int id), { return Module.pakoStreams[id].pendingSize; });
// The slot is emptied but not removed, since removing it would shift the indexes other open
// streams hold.
EM_JS(void, PakoClose, (int id), { Module.pakoStreams[id] = null; });

// Compressed input is fed in pieces, so that the output waiting stays small.
constexpr std::size_t kPiece = 64 * 1024;

class PakoInflater : public batch::workbook::Inflater {
 public:
  PakoInflater() : id_(PakoOpen(0)) {}
  ~PakoInflater() override { PakoClose(id_); }
  // A copy would share the stream, and the first destructor would close it under the other.
  PakoInflater(const PakoInflater&) = delete;
  PakoInflater& operator=(const PakoInflater&) = delete;

  // New input goes in only once earlier output is drained, at most one piece a call. A call may
  // append nothing and still return false; true means the stream ended and its output is all
  // taken.
  bool Inflate(std::string_view& input, std::string& out, std::size_t room) override {
    if (PakoPending(id_) == 0 && !ended_ && !input.empty()) {
      const std::string_view piece = input.substr(0, kPiece);
      const int status = PakoPush(id_, piece.data(), piece.size(), 0);
      if (status < 0) throw std::runtime_error(N_("not deflate data"));
      ended_ = status == 1;
      input.remove_prefix(piece.size());
    }
    const std::size_t start = out.size();
    // Grown by room so that PakoTake can write in place, then cut back to what it wrote.
    out.resize(start + room);
    out.resize(start + PakoTake(id_, out.data() + start, room));
    return ended_ && PakoPending(id_) == 0;
  }

 private:
  int id_;
  bool ended_ = false;
};

class PakoDeflater : public batch::workbook::Deflater {
 public:
  PakoDeflater() : id_(PakoOpen(1)) {}
  ~PakoDeflater() override { PakoClose(id_); }
  PakoDeflater(const PakoDeflater&) = delete;
  PakoDeflater& operator=(const PakoDeflater&) = delete;

  // May append nothing, as deflate can hold bytes back until Finish.
  void Deflate(std::string_view bytes, std::string& out) override {
    if (PakoPush(id_, bytes.data(), bytes.size(), 0) < 0)
      throw std::runtime_error(N_("deflate failed"));
    Take(out);
  }
  void Finish(std::string& out) override {
    if (PakoPush(id_, nullptr, 0, 1) < 0) throw std::runtime_error(N_("deflate failed"));
    Take(out);
  }

 private:
  void Take(std::string& out) {
    const std::size_t start = out.size();
    const std::size_t size = PakoPending(id_);
    out.resize(start + size);
    PakoTake(id_, out.data() + start, size);
  }
  int id_;
};

// CRC-32 (the zip one), a table of each byte.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // For i = 128, seven shifts leave 1 and the eighth step gives 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

class Pako : public batch::workbook::Compression {
 public:
  std::unique_ptr<batch::workbook::Inflater> NewInflater() override {
    return std::make_unique<PakoInflater>();
  }
  std::unique_ptr<batch::workbook::Deflater> NewDeflater() override {
    return std::make_unique<PakoDeflater>();
  }
  // The inversions on entry and exit cancel between calls, so a CRC can be built up in parts:
  // start with 0, then pass the last result.
  std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) override {
    crc = ~crc;
    for (const char c : bytes)
      crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
  }
};

}  // namespace

batch::workbook::Compression& PakoCompression() {
  static Pako pako;
  return pako;
}

}  // namespace web
