/*
 * Compresses and expands raw deflate streams and sums CRC-32 through zlib. ZlibCompression gives
 * out one shared factory, and each inflater or deflater made by it owns its z_stream, so streams
 * do not disturb one another. An inflater is called again with the view it has shortened until it
 * returns true; a deflater takes its Deflate calls first and then Finish, which writes the
 * stream's end. Output is appended to the caller's string.
 */
#include "batch/workbook/zlib_compression.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "renumbering/message_mark.h"

namespace batch::workbook {

namespace {

// zlib counts in uInt: pieces of at most 1 GiB.
constexpr std::size_t kPiece = std::size_t{1} << 30;

class ZlibInflater : public Inflater {
 public:
  ZlibInflater() {
    // Negative window bits mean raw deflate, as zip entries hold it: no zlib header and no
    // checksum, so damage that still decodes shows only in a separate Crc32.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
      throw std::runtime_error(N_("inflate: no memory"));
  }
  ~ZlibInflater() override { inflateEnd(&stream_); }
  // A copy would share zlib's inner state, and both destructors would free it.
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  bool Inflate(std::string_view& input, std::string& out, std::size_t room) override {
    const std::size_t start = out.size();
    out.resize(start + room);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream_.avail_in = static_cast<uInt>(std::min(input.size(), kPiece));
    stream_.next_out = reinterpret_cast<Bytef*>(out.data() + start);
    stream_.avail_out = static_cast<uInt>(std::min(room, kPiece));
    const uInt availIn = stream_.avail_in;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    input.remove_prefix(availIn - stream_.avail_in);
    // Cuts off the unused room: with 10 bytes held before, room for 100 and 40 written, the size
    // becomes 50.
    out.resize(static_cast<std::size_t>(reinterpret_cast<char*>(stream_.next_out) - out.data()));
    if (status == Z_STREAM_END) return true;
    if (status == Z_OK || status == Z_BUF_ERROR) return false;  // the caller sees no progress
    throw std::runtime_error(N_("not deflate data"));
  }

 private:
  z_stream stream_{};
};

class ZlibDeflater : public Deflater {
 public:
  ZlibDeflater() {
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error(N_("deflate: no memory"));
    }
  }
  ~ZlibDeflater() override { deflateEnd(&stream_); }
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  void Deflate(std::string_view bytes, std::string& out) override {
    while (!bytes.empty()) {
      const std::string_view piece = bytes.substr(0, kPiece);
      Run(piece, Z_NO_FLUSH, out);
      bytes.remove_prefix(piece.size());
    }
  }
  void Finish(std::string& out) override { Run({}, Z_FINISH, out); }

 private:
  void Run(std::string_view bytes, int flush, std::string& out) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
      const std::size_t start = out.size();
      // At most half of a 1 GiB piece, so the room fits uInt too.
      const std::size_t room = std::max<std::size_t>(64 * 1024, bytes.size() / 2);
      out.resize(start + room);
      stream_.next_out = reinterpret_cast<Bytef*>(out.data() + start);
      stream_.avail_out = static_cast<uInt>(room);
      const int status = deflate(&stream_, flush);
      out.resize(start + room - stream_.avail_out);
      if (status == Z_STREAM_ERROR) throw std::runtime_error(N_("deflate failed"));
      // A full output buffer may mean that zlib holds more, so even with all input taken the loop
      // goes on until room is left over. Finishing waits for the end of the stream instead.
      if (flush == Z_FINISH ? status == Z_STREAM_END
                            : stream_.avail_in == 0 && stream_.avail_out > 0)
        return;
    }
  }
  z_stream stream_{};
};

class Zlib : public Compression {
 public:
  std::unique_ptr<Inflater> NewInflater() override { return std::make_unique<ZlibInflater>(); }
  std::unique_ptr<Deflater> NewDeflater() override { return std::make_unique<ZlibDeflater>(); }
  // Continues from crc, so summing "ab" and then "c" gives the sum of "abc"; empty bytes return
  // crc unchanged.
  std::uint32_t Crc32(std::uint32_t crc, std::string_view bytes) override {
    while (!bytes.empty()) {
      const std::string_view piece = bytes.substr(0, kPiece);
      crc = static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(piece.data()),
                                             static_cast<uInt>(piece.size())));
      bytes.remove_prefix(piece.size());
    }
    return crc;
  }
};

}  // namespace

Compression& ZlibCompression() {
  static Zlib zlib;
  return zlib;
}

}  // namespace batch::workbook
