#include "batch/line_rewriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/fast_path.h"
#include "batch/json_texts.h"
#include "batch/value_conversion.h"
#include "batch/workers.h"
#include "renumbering/number_finder.h"

namespace batch {

namespace {

using renumbering::Outcome;
using renumbering::ReadFailure;
using renumbering::WholeConversion;

// Input is cut into chunks of whole lines of about this size; a worker
// converts one chunk at a time.
constexpr std::size_t kChunkBytes = 128 << 10;
// JSON grows a line about thirty times: smaller chunks keep memory bounded.
constexpr std::size_t kJsonChunkBytes = 64 << 10;
constexpr unsigned kMaxAutoThreads = 16;
// Chunks read ahead of the one being written, per worker.
constexpr std::size_t kChunksInFlightPerWorker = 2;

// The line's ending: "\n", "\r\n", or at the end of input none or a lone "\r".
std::size_t EndingLength(std::string_view line) {
  if (line.ends_with("\r\n")) return 2;
  if (line.ends_with('\n') || line.ends_with('\r')) return 1;
  return 0;
}

std::string JsonLine(std::string_view text, const WholeConversion& conversion,
                     std::string_view reason, bool truncated) {
  using Json = nlohmann::ordered_json;
  Json object = {{"input", std::string(text)}};
  if (truncated) object["truncated"] = true;
  object["outcome"] = std::string(renumbering::OutcomeName(conversion.Outcome));
  if (!reason.empty()) object["reason"] = std::string(reason);
  const bool number = conversion.Outcome == Outcome::Converted ||
                      conversion.Outcome == Outcome::AlreadyNew ||
                      conversion.Outcome == Outcome::Mobile;
  if (number) {
    renumbering::NumberText buffer;
    object["national"] = std::string(renumbering::FormatNational(conversion.NewNumber, buffer));
    object["e164"] = std::string(renumbering::FormatE164(conversion.NewNumber, buffer));
  }
  if (number || conversion.Outcome == Outcome::Unknown) {
    AddConversionTexts(object, renumbering::ConvertNumber(conversion.OldNumber.Prefix(),
                                                          conversion.OldNumber.Local()));
  }
  // The input is echoed: bytes that are not UTF-8 become U+FFFD.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

WholeConversion TooLong() {
  WholeConversion conversion;
  conversion.Outcome = Outcome::Unreadable;
  return conversion;
}

// Bytes read: like std::string, but growing leaves the new room unwritten,
// so a chunk of which a read fills a little costs only what it holds.
class ByteBuffer {
 public:
  char* Data() { return bytes_.get(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return capacity_; }
  std::string_view View() const { return {bytes_.get(), size_}; }
  void Reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    // kFastLineSlack more than asked: TryFastLine copies in blocks.
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity + kFastLineSlack);
    std::copy_n(bytes_.get(), size_, bytes.get());
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  void Resize(std::size_t size) {
    Reserve(size);
    size_ = size;
  }
  void Clear() { size_ = 0; }
  // Room for extra more bytes, growing by doubling.
  void EnsureRoom(std::size_t extra) {
    if (size_ + extra > capacity_) Reserve(std::max(size_ + extra, capacity_ * 2));
  }
  void Append(std::string_view bytes) {
    EnsureRoom(bytes.size());
    std::copy(bytes.begin(), bytes.end(), bytes_.get() + size_);
    size_ += bytes.size();
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A line that did not convert, by its place in its chunk.
struct ChunkDiagnostic {
  std::uint32_t LineIndex;
  std::uint32_t Offset;
  std::uint32_t Length;
  renumbering::Outcome Outcome;
  ReadFailure Failure;
  bool TooLong;
};

// One piece of input and what became of it.
struct Chunk {
  enum class Kind : std::uint8_t {
    Lines,          // whole lines (and at the end of input a last one without ending)
    LongLineStart,  // the start of a line too long to hold
    LongLinePiece,  // more of it
    LongLineEnd,    // its end, ending included (none at the end of input)
    CutShort,       // the start of a line whose end could not be read: input failed
  };
  Kind Part = Kind::Lines;
  ByteBuffer Input;
  ByteBuffer Output;
  std::uint64_t FirstLine = 0;  // lines before it, when the reporter formats on workers
  std::vector<ChunkDiagnostic> Diagnostics;
  std::string Formatted;  // the diagnostics as the reporter's text, in its place
  LineCounts Counts;
  bool Done = false;
};

// Writes the output of one converted line, or the line itself.
class LineWriter {
 public:
  LineWriter(Format format, std::string& out) : format_(format), out_(out) {}

  void Converted(const WholeConversion& conversion, std::string_view text,
                 std::string_view ending) {
    if (format_ == Format::Json) return Json(text, conversion, {}, ending);
    renumbering::NumberText buffer;
    Append(FormatNumber(format_, conversion, buffer));
    Append(ending);
  }
  void Unchanged(std::string_view line) { Append(line); }
  void Json(std::string_view text, const WholeConversion& conversion, std::string_view reason,
            std::string_view ending, bool truncated = false) {
    out_.append(JsonLine(text, conversion, reason, truncated));
    Append(ending);
  }

 private:
  void Append(std::string_view bytes) { out_.append(bytes); }
  Format format_;
  std::string& out_;
};

// What one line was.
struct LineVerdict {
  WholeConversion Conversion;
  bool TooLong = false;
  bool Blank() const { return Conversion.Failure == ReadFailure::Empty; }
  bool Failed() const { return !Blank() && IsReported(Conversion.Outcome); }
  // Left as it is, but not reported: a number of another country.
  bool Kept() const { return Conversion.Outcome == Outcome::Foreign; }
  std::string_view Reason() const {
    return TooLong ? kReasonLineTooLong : ReasonOf(Conversion.Outcome, Conversion.Failure);
  }
};

// Converts one line (text and its ending) and writes what comes out of it.
LineVerdict WriteLine(std::string_view text, std::string_view ending, Format format,
                      std::size_t maxLineBytes, const renumbering::ReadOptions& read,
                      std::string& out) {
  LineVerdict verdict;
  verdict.TooLong = text.size() > maxLineBytes;
  verdict.Conversion = verdict.TooLong ? TooLong() : ConvertValue(text, read);
  LineWriter writer(format, out);
  if (verdict.Blank() || ((verdict.Failed() || verdict.Kept()) && format != Format::Json)) {
    writer.Unchanged(text);
    writer.Unchanged(ending);
  } else if (verdict.Failed() || verdict.Kept()) {
    const bool truncated = verdict.TooLong && text.size() > kMaxQuotedBytes;
    writer.Json(text.substr(0, truncated ? kMaxQuotedBytes : text.size()), verdict.Conversion,
                verdict.Reason(), ending, truncated);
  } else {
    writer.Converted(verdict.Conversion, text, ending);
  }
  return verdict;
}

// What a chunk's lines are converted with.
struct ChunkSettings {
  batch::Format Format = batch::Format::National;
  std::size_t MaxLineBytes = kMaxLineBytes;
  renumbering::ReadOptions Read;
  bool Text = false;
};

// A line of running text with its old numbers replaced, appended to out;
// counts and reports each number found.
template <typename Report>
void WriteTextLine(std::string_view text, const ChunkSettings& settings, std::string& out,
                   LineCounts& counts, Report&& report) {
  renumbering::NumberFinder finder(text, renumbering::FindMode::Text, settings.Read);
  renumbering::FoundNumber found;
  std::size_t copied = 0;
  while (finder.Next(found)) {
    const WholeConversion& conversion = found.Conversion;
    ++counts[conversion.Outcome];
    if (IsReported(conversion.Outcome)) report(found);
    if (conversion.Outcome != Outcome::Converted) continue;
    renumbering::NumberText buffer;
    out.append(text.substr(copied, found.Begin - copied));
    out.append(FormatNumber(settings.Format, conversion, buffer));
    copied = found.End;
  }
  out.append(text.substr(copied));
}

// formatter: the reporter, if it formats diagnostics on the workers.
void ConvertChunk(Chunk& chunk, const ChunkSettings& settings, const Reporter* formatter) {
  const Format format = settings.Format;
  const std::size_t maxLineBytes = settings.MaxLineBytes;
  const std::string_view input = chunk.Input.View();
  ByteBuffer& output = chunk.Output;
  // Converted lines grow by at most the lead digits and "+421": twice the
  // input is room for every line of five bytes or more; Append grows it for
  // the rest.
  output.EnsureRoom(format == Format::Json ? input.size() * 8 : input.size() * 2 + 64);
  const bool fast = format != Format::Json && !settings.Text;
  const bool e164 = format == Format::E164;
  std::string slow;
  LineCounts& counts = chunk.Counts;
  std::size_t start = 0;
  std::uint32_t lineIndex = 0;
  const bool fastLines = fast && maxLineBytes >= kMaxFastLine;
  while (start < input.size()) {
    if (fastLines) {
      output.EnsureRoom(kMaxFastOutput + 2 + kFastLineSlack);
      const FastLine line = TryFastLine(input.substr(start), e164, output.Data() + output.Size());
      if (line.Consumed != 0) {
        output.Resize(output.Size() + line.Written);
        ++counts.Lines;
        ++counts[line.Outcome];
        counts.EndsWithoutNewline = false;
        ++lineIndex;
        start += line.Consumed;
        continue;
      }
    }
    const std::size_t newline = input.find('\n', start);
    const std::size_t end = newline == input.npos ? input.size() : newline + 1;
    const std::string_view line = input.substr(start, end - start);
    const std::string_view text = line.substr(0, line.size() - EndingLength(line));
    const std::string_view ending = line.substr(text.size());
    ++counts.Lines;
    counts.EndsWithoutNewline = newline == input.npos;
    if (fast && text.size() <= maxLineBytes) {
      output.EnsureRoom(kMaxFastOutput + ending.size());
      const FastRewrite rewrite = TryFastRewrite(text, e164, output.Data() + output.Size());
      if (rewrite.Decided &&
          (rewrite.Outcome == Outcome::Converted || rewrite.Outcome == Outcome::AlreadyNew ||
           rewrite.Outcome == Outcome::Mobile)) {
        output.Resize(output.Size() + rewrite.Length);
        output.Append(ending);
        ++counts[rewrite.Outcome];
        ++lineIndex;
        start = end;
        continue;
      }
    }
    slow.clear();
    if (settings.Text) {
      if (text.size() > maxLineBytes) {
        ++counts[Outcome::Unreadable];
        const Diagnostic diagnostic = QuotingDiagnostic(
            chunk.FirstLine + lineIndex + 1, Outcome::Unreadable, kReasonLineTooLong, text);
        if (formatter != nullptr) {
          formatter->Format(diagnostic, chunk.Formatted);
        } else {
          chunk.Diagnostics.push_back({lineIndex, static_cast<std::uint32_t>(start),
                                       static_cast<std::uint32_t>(text.size()), Outcome::Unreadable,
                                       ReadFailure::None, true});
        }
        slow.append(text);
      } else {
        WriteTextLine(text, settings, slow, counts, [&](const renumbering::FoundNumber& found) {
          const std::string_view number = text.substr(found.Begin, found.End - found.Begin);
          const WholeConversion& conversion = found.Conversion;
          if (formatter != nullptr) {
            formatter->Format(
                QuotingDiagnostic(chunk.FirstLine + lineIndex + 1, conversion.Outcome,
                                  ReasonOf(conversion.Outcome, conversion.Failure), number),
                chunk.Formatted);
          } else {
            chunk.Diagnostics.push_back({lineIndex, static_cast<std::uint32_t>(start + found.Begin),
                                         static_cast<std::uint32_t>(number.size()),
                                         conversion.Outcome, conversion.Failure, false});
          }
        });
      }
      slow.append(ending);
      output.Append(slow);
      ++lineIndex;
      start = end;
      continue;
    }
    const LineVerdict verdict = WriteLine(text, ending, format, maxLineBytes, settings.Read, slow);
    output.Append(slow);
    if (verdict.Blank()) {
      ++counts.Blank;
    } else {
      ++counts[verdict.Conversion.Outcome];
    }
    if (verdict.Failed() && formatter != nullptr) {
      formatter->Format(QuotingDiagnostic(chunk.FirstLine + lineIndex + 1,
                                          verdict.Conversion.Outcome, verdict.Reason(), text),
                        chunk.Formatted);
    } else if (verdict.Failed()) {
      chunk.Diagnostics.push_back(
          {lineIndex, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(text.size()),
           verdict.Conversion.Outcome, verdict.Conversion.Failure, verdict.TooLong});
    }
    ++lineIndex;
    start = end;
  }
  counts.Bytes = input.size();
}

// Writes chunks in order and reports what they found. One thread at a time.
class Emitter {
 public:
  Emitter(Sink& output, Reporter& reporter, Format format)
      : output_(output), reporter_(reporter), format_(format) {}

  void Emit(const Chunk& chunk) {
    const std::string_view input = chunk.Input.View();
    switch (chunk.Part) {
      case Chunk::Kind::Lines:
        EmitLines(chunk);
        break;
      case Chunk::Kind::LongLineStart:
        StartLongLine(input);
        break;
      case Chunk::Kind::LongLinePiece:
        ContinueLongLine(input);
        break;
      case Chunk::Kind::LongLineEnd:
        ContinueLongLine(input);
        EndLongLine(input);
        break;
      case Chunk::Kind::CutShort:
        // Passed on as it was, but it is no line: JSON, a line an object,
        // has no place for it.
        if (format_ != Format::Json) output_.Write(input);
        totals_.EndsWithoutNewline = format_ != Format::Json;
        break;
    }
    if (chunk.Part != Chunk::Kind::Lines && !input.empty()) {
      lastByteWasReturn_ = input.back() == '\r';
    }
    totals_.Bytes += chunk.Part == Chunk::Kind::Lines ? 0 : input.size();
    reporter_.Progress(totals_.Bytes, totals_.Lines);
  }

  const LineCounts& Totals() const { return totals_; }

 private:
  void EmitLines(const Chunk& chunk) {
    output_.Write(chunk.Output.View());
    if (!chunk.Formatted.empty()) reporter_.WriteFormatted(chunk.Formatted);
    for (const ChunkDiagnostic& d : chunk.Diagnostics) {
      reporter_.Diagnose(
          QuotingDiagnostic(totals_.Lines + d.LineIndex + 1, d.Outcome,
                            d.TooLong ? kReasonLineTooLong : ReasonOf(d.Outcome, d.Failure),
                            chunk.Input.View().substr(d.Offset, d.Length)));
    }
    totals_ += chunk.Counts;
  }

  void StartLongLine(std::string_view piece) {
    ++totals_.Lines;
    ++totals_[Outcome::Unreadable];
    Diagnostic diagnostic =
        QuotingDiagnostic(totals_.Lines, Outcome::Unreadable, kReasonLineTooLong, piece);
    diagnostic.Truncated = true;  // the piece is only the start of the line
    reporter_.Diagnose(diagnostic);
    if (format_ == Format::Json) {
      output_.Write(JsonLine(diagnostic.Text, TooLong(), kReasonLineTooLong, true));
    } else {
      output_.Write(piece);
    }
  }

  void ContinueLongLine(std::string_view piece) {
    if (format_ != Format::Json) output_.Write(piece);
  }

  void EndLongLine(std::string_view piece) {
    const bool newline = piece.ends_with('\n');
    totals_.EndsWithoutNewline = !newline;
    if (format_ != Format::Json) return;
    // The line's ending after its object; its "\r" may have come in the piece before.
    const std::string_view beforeNewline = newline ? piece.substr(0, piece.size() - 1) : piece;
    const bool endsInReturn =
        beforeNewline.empty() ? lastByteWasReturn_ : beforeNewline.back() == '\r';
    if (endsInReturn) output_.Write("\r");
    if (newline) output_.Write("\n");
  }

  Sink& output_;
  Reporter& reporter_;
  Format format_;
  LineCounts totals_;
  bool lastByteWasReturn_ = false;  // of the long line's pieces so far
};

// Converts chunks on the calling thread, or on workers with one thread
// writing them in order.
class Pipeline {
 public:
  Pipeline(Emitter& emitter, const ChunkSettings& settings, const Reporter* formatter,
           unsigned workers)
      : emitter_(emitter), settings_(settings), formatter_(formatter) {
    if (workers <= 1) return;
    maxInFlight_ = workers * kChunksInFlightPerWorker;
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    writer_ = std::thread([this] { Write(); });
  }
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline() { Stop(); }

  void Submit(std::unique_ptr<Chunk> chunk) {
    if (workers_.empty()) {
      if (chunk->Part == Chunk::Kind::Lines) {
        ConvertChunk(*chunk, settings_, formatter_);
      }
      Emit(*chunk);
      Recycle(std::move(chunk));
      return;
    }
    std::unique_lock lock(mutex_);
    roomFree_.wait(lock, [this] { return inFlight_.size() < maxInFlight_ || failure_; });
    RethrowFailure();
    Chunk* raw = chunk.get();
    inFlight_.push_back(std::move(chunk));
    if (raw->Part == Chunk::Kind::Lines) {
      todo_.push_back(raw);
      workReady_.notify_one();
    } else {
      raw->Done = true;  // nothing to convert
      if (inFlight_.front().get() == raw) frontDone_.notify_one();
    }
  }

  // A chunk to fill, of one written before when there is one: its buffers
  // are allocated and their pages touched already.
  std::unique_ptr<Chunk> NewChunk(Chunk::Kind kind) {
    std::unique_ptr<Chunk> chunk;
    {
      std::lock_guard lock(freeMutex_);
      if (!free_.empty()) {
        chunk = std::move(free_.back());
        free_.pop_back();
      }
    }
    if (!chunk) chunk = std::make_unique<Chunk>();
    chunk->Part = kind;
    chunk->Input.Clear();
    chunk->Output.Clear();
    chunk->Diagnostics.clear();
    chunk->Formatted.clear();
    chunk->FirstLine = 0;
    chunk->Counts = {};
    chunk->Done = false;
    return chunk;
  }

  // Waits for every chunk to be written.
  void Finish() {
    if (workers_.empty()) return;
    {
      std::unique_lock lock(mutex_);
      roomFree_.wait(lock, [this] { return inFlight_.empty() || failure_; });
    }
    Stop();
    RethrowFailure();
  }

 private:
  void Emit(const Chunk& chunk) { emitter_.Emit(chunk); }

  void Recycle(std::unique_ptr<Chunk> chunk) {
    std::lock_guard lock(freeMutex_);
    if (free_.size() < maxInFlight_ + 2) free_.push_back(std::move(chunk));
  }

  void Work() {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        workReady_.wait(lock, [this] { return !todo_.empty() || stopping_; });
        if (stopping_) return;
        chunk = todo_.front();
        todo_.pop_front();
      }
      std::exception_ptr failure;
      try {
        ConvertChunk(*chunk, settings_, formatter_);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      chunk->Done = true;
      if (failure && !failure_) {
        failure_ = failure;
        NotifyAll();
      } else if (inFlight_.front().get() == chunk) {
        frontDone_.notify_one();
      }
    }
  }

  // Under mutex_: stopping or a failure concerns every thread.
  void NotifyAll() {
    roomFree_.notify_all();
    workReady_.notify_all();
    frontDone_.notify_all();
  }

  void Write() {
    for (;;) {
      std::unique_ptr<Chunk> chunk;
      {
        std::unique_lock lock(mutex_);
        frontDone_.wait(lock, [this] {
          return (!inFlight_.empty() && inFlight_.front()->Done) || stopping_ || failure_;
        });
        if (stopping_ || failure_) return;
        chunk = std::move(inFlight_.front());
      }
      try {
        Emit(*chunk);
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        NotifyAll();
        return;
      }
      {
        std::lock_guard lock(mutex_);
        inFlight_.pop_front();
        roomFree_.notify_one();
      }
      Recycle(std::move(chunk));
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      NotifyAll();
    }
    for (std::thread& worker : workers_) {
      if (worker.joinable()) worker.join();
    }
    if (writer_.joinable()) writer_.join();
  }

  void RethrowFailure() {
    if (failure_) std::rethrow_exception(failure_);
  }

  Emitter& emitter_;
  ChunkSettings settings_;
  const Reporter* formatter_;
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::size_t maxInFlight_ = 0;
  std::mutex mutex_;
  std::condition_variable roomFree_;   // the reader's: a chunk written
  std::condition_variable workReady_;  // the workers': a chunk to convert
  std::condition_variable frontDone_;  // the writer's: the next chunk converted
  std::mutex freeMutex_;
  std::vector<std::unique_ptr<Chunk>> free_;     // written, to be filled again
  std::deque<std::unique_ptr<Chunk>> inFlight_;  // in input order
  std::deque<Chunk*> todo_;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

// One core is left to reading and writing; on two cores both convert, as the
// reader and the writer mostly wait.
unsigned WorkersFor(const LineOptions& options) {
  if (options.Threads != 0) return options.Threads;
  const unsigned cores = UsableCores();
  if (cores <= 1) return 1;
  return std::clamp(cores - 1, 2u, kMaxAutoThreads);
}

// "\n" in bytes, eight at a time: a byte is "\n" when it is zero after the
// XOR, found exactly (no borrow between bytes) by the high bit of
// ((x & 0x7F..) + 0x7F..) | x. No popcount: it is a call without -mpopcnt.
std::uint64_t CountNewlines(std::string_view bytes) {
  constexpr std::uint64_t kNewlines = 0x0A0A0A0A0A0A0A0Aull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t x = word ^ kNewlines;
    const std::uint64_t nonZero = ((x & kLow7) + kLow7) | x;
    // One bit a byte, summed into the top byte by the multiplication.
    count += (((~nonZero & ~kLow7) >> 7) * 0x0101010101010101ull) >> 56;
  }
  for (; i < bytes.size(); ++i) count += bytes[i] == '\n' ? 1 : 0;
  return count;
}

// Ends the input at its first failed read and keeps the failure, so that
// everything read before it is written before it is thrown.
class FailureHoldingSource : public Source {
 public:
  explicit FailureHoldingSource(Source& input) : input_(input) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    if (failure_) return 0;
    try {
      return input_.Read(buffer, size);
    } catch (...) {
      failure_ = std::current_exception();
      return 0;
    }
  }

  bool Failed() const { return failure_ != nullptr; }

  // Throws the failure, counts attached where it is a system error.
  void RethrowFailure(const LineCounts& written) const {
    try {
      std::rethrow_exception(failure_);
    } catch (const std::system_error& error) {
      throw InputFailed(error, written);
    }
  }

 private:
  Source& input_;
  std::exception_ptr failure_;
};

// Reads input into chunks that end at a line's end, and hands over a line too
// long to hold in pieces.
class ChunkReader {
 public:
  ChunkReader(FailureHoldingSource& input, Pipeline& pipeline, std::size_t chunkBytes,
              std::size_t maxLineBytes, bool countLines)
      : input_(input),
        pipeline_(pipeline),
        chunkBytes_(chunkBytes),
        maxLineBytes_(maxLineBytes),
        countLines_(countLines) {}

  void Run() {
    // Begins with the start of a line, never longer than chunkBytes_ +
    // maxLineBytes_, that the chunk before left over.
    std::unique_ptr<Chunk> chunk = pipeline_.NewChunk(Chunk::Kind::Lines);
    bool end = false;
    while (!end) {
      ByteBuffer& buffer = chunk->Input;
      std::size_t lastNewline = std::string::npos;
      // Reads until a line ends: a chunk as soon as there is one, so that a
      // terminal or a slow pipe sees each line's answer.
      while (lastNewline == std::string::npos) {
        const std::size_t used = buffer.Size();
        if (used == buffer.Capacity() || buffer.Capacity() - used < chunkBytes_ / 2) {
          // A line too long, no end in sight: on in pieces, once its start
          // holds more than the bound and than a diagnostic quotes, a "\r"
          // of its ending aside.
          if (used > std::max(maxLineBytes_, kMaxQuotedBytes) + 1) break;
          buffer.Reserve(used + chunkBytes_);
        }
        const std::size_t count = input_.Read(buffer.Data() + used, buffer.Capacity() - used);
        if (count == 0) {
          end = true;
          break;
        }
        buffer.Resize(used + count);
        const void* found = memrchr(buffer.Data() + used, '\n', count);
        if (found != nullptr) {
          lastNewline = static_cast<std::size_t>(static_cast<const char*>(found) - buffer.Data());
        }
      }
      if (lastNewline != std::string::npos) {
        std::unique_ptr<Chunk> next = pipeline_.NewChunk(Chunk::Kind::Lines);
        next->Input.Append(buffer.View().substr(lastNewline + 1));
        buffer.Resize(lastNewline + 1);
        Submit(std::move(chunk));
        chunk = std::move(next);
      } else if (!end) {
        chunk->Part = Chunk::Kind::LongLineStart;
        chunk = PassLongLine(std::move(chunk), end);
      } else if (buffer.Size() != 0) {
        if (input_.Failed()) chunk->Part = Chunk::Kind::CutShort;
        Submit(std::move(chunk));
      }
    }
  }

 private:
  // Hands on the line begun in start up to its end; returns a chunk with what
  // follows it.
  std::unique_ptr<Chunk> PassLongLine(std::unique_ptr<Chunk> start, bool& end) {
    Submit(std::move(start));
    for (;;) {
      // Pieces as large as a chunk, unless the line ends sooner.
      std::unique_ptr<Chunk> piece = pipeline_.NewChunk(Chunk::Kind::LongLinePiece);
      ByteBuffer& bytes = piece->Input;
      bytes.Reserve(chunkBytes_);
      std::size_t newline = std::string::npos;
      while (bytes.Size() < chunkBytes_ && newline == std::string::npos) {
        const std::size_t used = bytes.Size();
        const std::size_t count = input_.Read(bytes.Data() + used, chunkBytes_ - used);
        if (count == 0) break;
        bytes.Resize(used + count);
        const void* found = std::memchr(bytes.Data() + used, '\n', count);
        if (found != nullptr) {
          newline = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.Data());
        }
      }
      if (newline == std::string::npos && bytes.Size() < chunkBytes_) {
        end = true;
        piece->Part = Chunk::Kind::LongLineEnd;
        Submit(std::move(piece));
        return pipeline_.NewChunk(Chunk::Kind::Lines);
      }
      if (newline == std::string::npos) {
        Submit(std::move(piece));
        continue;
      }
      std::unique_ptr<Chunk> rest = pipeline_.NewChunk(Chunk::Kind::Lines);
      rest->Input.Append(bytes.View().substr(newline + 1));
      bytes.Resize(newline + 1);
      piece->Part = Chunk::Kind::LongLineEnd;
      Submit(std::move(piece));
      return rest;
    }
  }

  // Lines chunks get the number of lines before them.
  void Submit(std::unique_ptr<Chunk> chunk) {
    if (countLines_) {
      chunk->FirstLine = lines_;
      if (chunk->Part == Chunk::Kind::Lines) lines_ += CountNewlines(chunk->Input.View());
      if (chunk->Part == Chunk::Kind::LongLineEnd) ++lines_;
    }
    pipeline_.Submit(std::move(chunk));
  }

  FailureHoldingSource& input_;
  Pipeline& pipeline_;
  std::size_t chunkBytes_;
  std::size_t maxLineBytes_;
  bool countLines_;
  std::uint64_t lines_ = 0;
};

}  // namespace

LineCounts& LineCounts::operator+=(const LineCounts& other) {
  for (std::size_t i = 0; i < ByOutcome.size(); ++i) ByOutcome[i] += other.ByOutcome[i];
  Blank += other.Blank;
  Lines += other.Lines;
  Bytes += other.Bytes;
  if (other.Lines != 0) EndsWithoutNewline = other.EndsWithoutNewline;
  return *this;
}

LineCounts RewriteLines(Source& input, Sink& output, const LineOptions& options,
                        Reporter& reporter) {
  Emitter emitter(output, reporter, options.Format);
  FailureHoldingSource source(input);
  {
    const Reporter* formatter = reporter.FormatsOnWorkers() ? &reporter : nullptr;
    const ChunkSettings settings{.Format = options.Format,
                                 .MaxLineBytes = options.MaxLineBytes,
                                 .Read = options.Read,
                                 .Text = options.Text};
    Pipeline pipeline(emitter, settings, formatter, WorkersFor(options));
    const std::size_t chunkBytes = options.ChunkBytes != 0          ? options.ChunkBytes
                                   : options.Format == Format::Json ? kJsonChunkBytes
                                                                    : kChunkBytes;
    ChunkReader reader(source, pipeline, chunkBytes, options.MaxLineBytes, formatter != nullptr);
    reader.Run();
    pipeline.Finish();
  }
  if (source.Failed()) source.RethrowFailure(emitter.Totals());
  return emitter.Totals();
}

renumbering::WholeConversion RewriteLine(std::string_view text, Format format, std::string& out,
                                         std::size_t maxLineBytes,
                                         const renumbering::ReadOptions& read) {
  return WriteLine(text, {}, format, maxLineBytes, read, out).Conversion;
}

}  // namespace batch
