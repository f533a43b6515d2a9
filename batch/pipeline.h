// The one engine of the rewriters: reads a source in chunks that end where
// the format says a chunk may end, converts the chunks on worker threads and
// writes them, with their diagnostics, in input order from one thread. A
// format says only where to cut and how to rewrite one chunk.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/stream.h"
#include "batch/types.h"

namespace batch {

// text of up to 16 bytes to out, in two overlapping copies of a fixed size
// where it is long enough: no call for a size known only as it runs, which
// for the few bytes of a field or a number costs more than the copy.
inline void CopyShort(char* out, std::string_view text) {
  const std::size_t size = text.size();
  const char* from = text.data();
  if (size >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + size - 4, from + size - 4, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
  }
}

// Whether a and b hold the same bytes, those of up to 16 in two overlapping
// words each, with no call, as CopyShort copies them.
inline bool SameBytes(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  if (size > 16) return a == b;
  const auto word = [](const char* at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
  };
  if (size >= 8) {
    return word(a.data()) == word(b.data()) &&
           word(a.data() + size - 8) == word(b.data() + size - 8);
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Bytes read: like std::string, but growing leaves the new room unwritten,
// so a chunk of which a read fills a little costs only what it holds. There
// are kFastLineSlack bytes of room past the capacity, for TryFastLine's
// block copies.
class ByteBuffer {
 public:
  char* Data() { return bytes_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  std::string_view View() const { return {bytes_.get(), size_}; }
  void Reserve(std::size_t capacity);
  void Resize(std::size_t size) {
    if (size > capacity_) Reserve(size);
    size_ = size;
  }
  void Clear() { size_ = 0; }
  // Room for extra more bytes, growing by doubling.
  void EnsureRoom(std::size_t extra) {
    if (size_ + extra > capacity_) Reserve(std::max(size_ + extra, capacity_ * 2));
  }
  void Append(std::string_view bytes) {
    EnsureRoom(bytes.size());
    if (bytes.size() <= 16) {
      CopyShort(bytes_.get() + size_, bytes);
    } else {
      std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
    }
    size_ += bytes.size();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A sink that appends to a buffer.
class ByteBufferSink : public Sink {
 public:
  explicit ByteBufferSink(ByteBuffer& buffer) : buffer_(buffer) {}
  void Write(std::string_view bytes) override { buffer_.Append(bytes); }

 private:
  ByteBuffer& buffer_;
};

// WriteDecimal's values of 10^8 and more.
char* WriteLongDecimal(char* out, std::uint64_t value);

// Values below 10^4, one in each 32 bits of a word of one or two such lanes,
// as their four digits, one in each byte, the first in the lowest: each step
// divides every lane by a multiplication.
template <typename Word>
inline Word FourDigitLanes(Word fours) {
  constexpr Word kLanes = sizeof(Word) == 8 ? 0x0000000100000001ull : 1u;
  // Two lanes of two digits in each, then four of one.
  const Word hundreds = ((fours * 10486) >> 20) & (0x7F * kLanes);
  const Word twos = hundreds | ((fours - hundreds * 100) << 16);
  const Word tens = ((twos * 103) >> 10) & (0x000F000F * kLanes);
  return tens | ((twos - tens * 10) << 8);
}

// The decimal digits of value written at out, as std::to_chars writes them;
// returns their end. Up to 20 bytes at out are written. Below 10^8 (a file
// of fewer lines), eight digits at once in the lanes of one word, inline: a
// stream's diagnostics are numbered by the million.
inline char* WriteDecimal(char* out, std::uint64_t value) {
  if (value >= 100000000) return WriteLongDecimal(out, value);
  const std::uint64_t digits =
      FourDigitLanes<std::uint64_t>((value / 10000) | ((value % 10000) << 32));
  // The leading zeros are the lowest bytes that are zero; "0" keeps one.
  const unsigned zeros = digits == 0 ? 7 : static_cast<unsigned>(std::countr_zero(digits)) / 8;
  std::uint64_t word = (digits + 0x3030303030303030ull) >> (8 * zeros);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(out, &word, 8);
  return out + (8 - zeros);
}

// WriteDecimal for values that mostly rise, as the line numbers of a run of
// diagnostics do: the digits above the last four are kept from the value
// before, and the last four are always four, so where the text ends waits
// for no multiplication. Up to 20 bytes at out are written.
class RisingDecimal {
 public:
  char* Write(char* out, std::uint64_t value) {
    if (value < base_ || value - base_ >= 10000) Start(value);
    // Below 10^4 the last four have leading zeros to leave out.
    if (highLength_ == 0) return WriteDecimal(out, value);
    std::memcpy(out, high_.data(), 16);
    out += highLength_;
    std::uint32_t last =
        FourDigitLanes<std::uint32_t>(static_cast<std::uint32_t>(value - base_)) + 0x30303030u;
    if constexpr (std::endian::native == std::endian::big) last = __builtin_bswap32(last);
    std::memcpy(out, &last, 4);
    return out + 4;
  }

 private:
  void Start(std::uint64_t value) {
    const std::uint64_t high = value / 10000;
    base_ = high * 10000;
    // At most 16 digits: 2^64 / 10^4 has 16.
    highLength_ =
        high == 0 ? 0 : static_cast<unsigned>(WriteDecimal(high_.data(), high) - high_.data());
  }
  std::uint64_t base_ = 0;
  unsigned highLength_ = 0;
  std::array<char, 20> high_{};
};

// Diagnostics of a chunk, held until the chunks before it are written: as
// text where the reporter formats on the workers, else as copies.
class HeldDiagnostics : public Reporter {
  struct AroundText;

 public:
  // The formatter's texts are kept while the formatter is the same: a chunk
  // serves one run, in which they do not change.
  void Reset(const Reporter* formatter) {
    if (formatter != formatter_) {
      forms_.clear();
      head_.reset();
    }
    formatter_ = formatter;
    text_.Clear();
    bytes_.clear();
    held_.clear();
    seen_ = {};
  }
  void Diagnose(const Diagnostic& diagnostic) override;
  // Its text's buffer and buffer exchanged, its text then empty: for
  // buffers kept apart from the chunks that use them.
  void SwapTextBuffer(ByteBuffer& buffer) {
    std::swap(text_, buffer);
    text_.Clear();
  }
  // Room for so many bytes more of diagnostics' text, grown by doubling: a
  // chunk filled again, asked for a few bytes more than the last time,
  // keeps the pages it has.
  void ReserveText(std::size_t bytes) { text_.EnsureRoom(bytes); }
  void ReplayTo(Reporter& reporter) const;

  // For callers with many diagnostics of a few reasons: the form of those
  // of reason and where whose Text is printable ASCII and whole, kNoForm
  // where the formatter formats them each whole (Diagnose them then). A
  // reason is one of the core's reasons, a constant text (Diagnostic's).
  static constexpr std::uint32_t kNoForm = ~0u;
  std::uint32_t FormFor(std::string_view reason, std::string_view where = {});
  // Diagnose for such a diagnostic, whose reason and where are its form's,
  // of line and text: the same text. textPadded: 15 readable bytes follow
  // text.
  void DiagnoseInForm(std::uint32_t form, std::uint64_t line, std::string_view text,
                      bool textPadded = false) {
    AppendAround(line, form, text, textPadded);
  }

  // For a caller with a run of such diagnostics whose texts are at most
  // 16 bytes with 15 readable after them (the line stream's): each written
  // where the one before ended, with no call. ShortRoom(count) makes room
  // for count of them and says where the first goes; Short().Put writes one
  // of a form that Short().IsShort and says where it ended; ShortDone takes
  // the text up to there. Nothing else is diagnosed in between.
  char* ShortRoom(std::size_t count) {
    text_.EnsureRoom(ShortRoomFor(count));
    return text_.Data() + text_.Size();
  }
  // The room ShortRoom(count) asks beyond the text so far.
  static constexpr std::size_t ShortRoomFor(std::size_t count) { return count * kShortRoom; }
  // The forms as PutShort reads them, for a loop of its own that keeps them
  // in its registers: good until the next FormFor, which may move them.
  class ShortForms {
   public:
    // Any form, kNoForm too.
    bool IsShort(std::uint32_t form) const { return form < count_ && forms_[form].Short; }
    char* Put(char* out, std::uint32_t form, RisingDecimal& lines, std::uint64_t line,
              const char* text, std::size_t size) const {
      const AroundText& around = forms_[form];
      std::memcpy(out, around.Head.data(), around.Head.size());
      out = lines.Write(out + around.HeadLength, line);
      std::memcpy(out, around.ShortMiddle.data(), around.ShortMiddle.size());
      out += around.MiddleLength;
      std::memcpy(out, text, 16);
      out += size;
      std::memcpy(out, around.Close.data(), around.Close.size());
      return out + around.CloseLength;
    }

   private:
    friend class HeldDiagnostics;
    ShortForms(const AroundText* forms, std::size_t count) : forms_(forms), count_(count) {}
    const AroundText* forms_;
    std::size_t count_;
  };
  ShortForms Short() const { return {forms_.data(), forms_.size()}; }
  char* PutShort(char* out, std::uint32_t form, std::uint64_t line, const char* text,
                 std::size_t size) {
    return Short().Put(out, form, lines_, line, text, size);
  }
  void ShortDone(const char* end) { text_.Resize(static_cast<std::size_t>(end - text_.Data())); }

 private:
  // A copy, its texts in bytes_: no allocation of its own.
  struct Held {
    Diagnostic Copy;
    std::size_t TextAt = 0;
    std::size_t WhereAt = 0;
  };
  // The formatter's text of a reason and place around a plain Text.
  struct AroundText {
    std::string Reason;
    std::string Where;
    std::string Middle;
    bool Formatted = false;  // false: the formatter formats it whole
    // The texts before the line, between it and Text, and after it, where
    // each fits a block of its size: copied whole, with no loop, as the
    // many diagnostics of a stream's few reasons are.
    bool Short = false;
    std::uint8_t HeadLength = 0;
    std::uint8_t MiddleLength = 0;
    std::uint8_t CloseLength = 0;
    std::array<char, 32> Head{};
    std::array<char, 96> ShortMiddle{};
    std::array<char, 16> Close{};
  };
  // The most a line number takes (WriteDecimal), and a short diagnostic:
  // its blocks, the line number and its text's block.
  static constexpr std::size_t kLineDigits = 20;
  static constexpr std::size_t kShortRoom = sizeof(AroundText::Head) + kLineDigits +
                                            sizeof(AroundText::ShortMiddle) + 16 +
                                            sizeof(AroundText::Close);
  Diagnostic Restored(const Held& held) const;
  // The place in forms_ of reason and where, found by comparing the texts
  // or made; kNoForm where forms_ is full.
  std::uint32_t FormByText(std::string_view reason, std::string_view where);
  // The form of a diagnostic the formatter formats around its Text, kNoForm
  // where it does not.
  std::uint32_t FormOf(const Diagnostic& diagnostic);
  // The whole text of a diagnostic of that form.
  // textPadded: readable bytes follow text (see pipeline.cpp).
  void AppendAround(std::uint64_t line, std::uint32_t form, std::string_view text,
                    bool textPadded = false);
  const Reporter* formatter_ = nullptr;
  ByteBuffer text_;
  // The line numbers of those written one at a time, which rise in a chunk.
  RisingDecimal lines_;
  std::string bytes_;
  std::vector<Held> held_;
  // The formatter's texts, asked once for the chunk's life: before the
  // line and the closing one (head_), and the forms seen so far.
  std::optional<std::pair<std::string, std::string>> head_;
  std::vector<AroundText> forms_;
  // The forms last asked for, by their reason's address: a reason is one
  // of the core's constant texts, so the same reason comes back at the same
  // address, told apart from the others with no comparison of its bytes
  // (a place, a few bytes, is compared).
  struct Seen {
    const char* Reason = nullptr;
    std::size_t ReasonSize = 0;
    std::uint32_t Form = 0;  // of forms_
  };
  std::array<Seen, 8> seen_{};
  std::uint32_t nextSeen_ = 0;
  std::string scratch_;
};

// One piece of input and what became of it.
struct Chunk {
  enum class Kind : std::uint8_t {
    Records,    // whole records (and at the end of input, Last, what is left)
    LongStart,  // the start of a record too long to hold
    LongPiece,  // more of it
    LongEnd,    // its end, ending included (none at the end of input)
    InOrder,    // bytes the format reads in order, with no cut known in them
    CutShort,   // what was read of a record whose end could not be read: input failed
  };
  Kind Part = Kind::Records;
  bool Last = false;  // the last chunk of input, which ended
  // Its bytes: in Input, or where they lie in memory (a file mapped), with
  // kFastLineSlack readable bytes after them either way.
  std::string_view Bytes;
  ByteBuffer Input;
  ByteBuffer Output;
  // Where read in place: the end of its bytes in the source's InPlace view.
  std::size_t InPlaceEnd = 0;
  // Line ends in the chunks before it, where the options count them.
  std::uint64_t FirstLine = 0;
  // With workers: its own line ends, where known before it is converted
  // (else its worker counts them), and whether FirstLine is set.
  std::optional<std::uint64_t> LineEnds;
  bool Numbered = false;
  std::uint64_t Sequence = 0;  // chunks before it
  HeldDiagnostics Diagnostics;
  LineCounts Counts;
  // The format's own verdict on its rewrite (CSV: the chunk ended between
  // records, which proves its cut).
  bool Proven = true;
  bool Done = false;
};

// What a format does for the engine.
class ChunkFormat {
 public:
  virtual ~ChunkFormat() = default;
  // The end of the last record in data, which begins where a record begins:
  // where a chunk may end; 0 where no record ends in data. No cut lies
  // before searchedTo, searched already. Where the format counts the line
  // ends before the cut along the way, it sets newlines.
  virtual std::size_t LastCut(std::string_view data, std::size_t searchedTo,
                              std::optional<std::uint64_t>& newlines) const = 0;
  // Whether chunks of records may be converted on several threads at once;
  // false: one after the other, on the calling thread.
  virtual bool Parallel() const = 0;
  // Converts a Records chunk into its Output, Counts and Diagnostics; any
  // thread, several chunks at once.
  virtual void Convert(Chunk& chunk) const = 0;
  // Where true, Convert counts a Records chunk's lines in Counts.Lines and
  // numbers its diagnostics from FirstLine; where chunks are converted one
  // after the other on the calling thread, FirstLine is then set before
  // Convert and the reader need not count them. On workers the reader counts
  // them either way.
  virtual bool CountsLines() const { return false; }
  // Writes a chunk, in input order, on one thread at a time; adds its counts
  // to totals (the engine counts its bytes).
  virtual void Write(Chunk& chunk, Sink& sink, Reporter& reporter, LineCounts& totals) = 0;
  // After the last chunk, unless input failed.
  virtual void Finish(Sink& /*sink*/, Reporter& /*reporter*/, LineCounts& /*totals*/) {}
};

struct PipelineOptions {
  // Worker threads, as ThreadsFor gives them.
  unsigned Threads = 1;
  // A chunk's size, about.
  std::size_t ChunkBytes = 128 << 10;
  // A record longer than this with no end in sight is not held: it is passed
  // on in pieces (LongStart, LongPiece..., LongEnd, its end the first line
  // end), or where the format cannot tell where it ends, the rest of input
  // goes to the format in order (InOrder chunks).
  std::size_t MaxRecordBytes = 64 << 10;
  bool RecordsInPieces = true;
  // Chunks get the number of line ends before them in FirstLine.
  bool CountLines = false;
  // The reporter formats the diagnostics on the workers.
  const Reporter* Formatter = nullptr;
};

// Worker threads for a request: 0 chooses from the machine (as many as the
// usable cores up to four, one fewer past that, at most 16); 1 is the
// calling thread alone.
unsigned ThreadsFor(unsigned requested);

// The cut of formats of lines: after the last "\n" of data at or past from;
// 0 where there is none.
std::size_t AfterLastNewline(std::string_view data, std::size_t from);

// Line ends ("\n") in bytes.
std::uint64_t CountNewlines(std::string_view bytes);

// Reads source (after the bytes of pending, read already) through format to
// sink; returns totals, which began as start. When a read fails, what was
// read before it is written first (a record it cut short as the format says,
// as a CutShort chunk), then InputFailed is thrown with the totals where the
// failure is a std::system_error, or else the failure itself.
LineCounts RunPipeline(Source& source, std::string_view pending, Sink& sink, Reporter& reporter,
                       ChunkFormat& format, const PipelineOptions& options, LineCounts start = {});

}  // namespace batch
