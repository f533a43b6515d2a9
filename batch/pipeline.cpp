#include "batch/pipeline.h"

#include <sched.h>
#include <string.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "batch/fast_path.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace batch {

namespace {

constexpr unsigned kMaxAutoThreads = 16;
// Chunks read ahead of the one being written, per worker, as long as they
// hold no more than kMaxBytesInFlight; one more than the workers at least.
constexpr std::size_t kChunksInFlightPerWorker = 2;
constexpr std::size_t kMaxBytesInFlight = 16 << 20;

// The cores this process may run on (taskset, a container's CPU set), not
// merely those of the machine; at least 1.
unsigned UsableCores() {
#if defined(__linux__)
  // Elsewhere (WebAssembly) there is no affinity to ask.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// Ends the input at its first failed read and keeps the failure, so that
// everything read before it is written before it is thrown.
class HoldingSource : public Source {
 public:
  explicit HoldingSource(Source& input) : input_(input) {}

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
  [[noreturn]] void RethrowFailure(const LineCounts& written) const {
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

// Converts chunks on the calling thread, or on workers with one thread
// writing them in order.
class Engine {
 public:
  Engine(ChunkFormat& format, Source& source, Sink& sink, Reporter& reporter,
         const PipelineOptions& options, LineCounts start)
      : format_(format),
        source_(source),
        sink_(sink),
        reporter_(reporter),
        formatter_(options.Formatter),
        // With workers the engine numbers the chunks (NumbersInWorkers): a
        // chunk converted on a worker has its diagnostics formatted whole as
        // they come.
        numbersAsConverted_(options.CountLines && format.CountsLines() &&
                            !(format.Parallel() && options.Threads > 1)),
        totals_(start) {
    const unsigned workers = format.Parallel() ? options.Threads : 1;
    if (workers <= 1) return;
    numbersInWorkers_ = options.CountLines;
    maxInFlight_ = std::max<std::size_t>(
        workers + 1, std::min<std::size_t>(workers * kChunksInFlightPerWorker,
                                           kMaxBytesInFlight / options.ChunkBytes));
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    writer_ = std::thread([this] { WriteInOrder(); });
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() { Stop(); }

  void Submit(std::unique_ptr<Chunk> chunk) {
    chunk->Sequence = submitted_++;
    if (workers_.empty()) {
      // Alone, the lines before a chunk are known before it is converted:
      // its diagnostics are numbered as they come.
      if (numbersAsConverted_) chunk->FirstLine = linesNumbered_;
      if (chunk->Part == Chunk::Kind::Records) format_.Convert(*chunk);
      if (numbersAsConverted_) CountLinesOf(*chunk);
      Write(*chunk);
      Recycle(std::move(chunk));
      return;
    }
    std::unique_lock lock(mutex_);
    roomFree_.wait(lock, [this] { return inFlight_.size() < maxInFlight_ || failure_; });
    RethrowFailure();
    Chunk* raw = chunk.get();
    inFlight_.push_back(std::move(chunk));
    if (raw->Part == Chunk::Kind::Records) {
      todo_.push_back(raw);
      waiting_.store(todo_.size(), std::memory_order_relaxed);
      if (idleWorkers_ != 0) workReady_.notify_one();
    } else if (numbersInWorkers_) {
      NumberReady();  // nothing to convert: done once numbered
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
    chunk->Last = false;
    chunk->Bytes = {};
    chunk->Input.Clear();
    chunk->Output.Clear();
    chunk->InPlaceEnd = 0;
    chunk->Diagnostics.Reset(formatter_);
    chunk->FirstLine = 0;
    chunk->LineEnds.reset();
    chunk->Numbered = false;
    chunk->Counts = {};
    chunk->Proven = true;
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

  LineCounts& Totals() { return totals_; }
  // The format numbers each chunk's lines as it converts it, from the lines
  // before it: alone, where the format counts them.
  bool NumbersAsConverted() const { return numbersAsConverted_; }
  // With workers, where the options count lines: the engine numbers each
  // chunk from the line ends of those before it. The reader sets LineEnds
  // where it knows them, Records' or not, and counts them while chunks wait
  // for a worker (it has time to spare); where none waits, the workers wait
  // for it, and count them themselves.
  bool NumbersInWorkers() const { return numbersInWorkers_; }
  bool ChunksWaiting() const { return waiting_.load(std::memory_order_relaxed) != 0; }

  // Input read in place changed under it: what came before is written, the
  // rest is not.
  bool InputFailed() const { return inputFailed_.load(std::memory_order_relaxed); }
  [[noreturn]] void RethrowInputFailure() const {
    try {
      std::rethrow_exception(inputFailure_);
    } catch (const std::system_error& error) {
      throw batch::InputFailed(error, totals_);
    }
  }

 private:
  void Write(Chunk& chunk) {
    if (InputFailed()) return;
    if (chunk.InPlaceEnd != 0) {
      try {
        source_.CheckInPlace(chunk.InPlaceEnd);
      } catch (const std::system_error&) {
        inputFailure_ = std::current_exception();
        inputFailed_.store(true, std::memory_order_relaxed);
        return;
      }
    }
    format_.Write(chunk, sink_, reporter_, totals_);
    totals_.Bytes += chunk.Bytes.size();
    if (chunk.InPlaceEnd != 0) source_.Release(chunk.InPlaceEnd);
    reporter_.Progress(totals_.Bytes, totals_.Lines);
  }

  // Alone, where the format counts the lines: the lines of the chunks
  // before the next.
  void CountLinesOf(const Chunk& chunk) {
    if (chunk.Part == Chunk::Kind::Records) linesNumbered_ += chunk.Counts.Lines;
    if (chunk.Part == Chunk::Kind::LongEnd) ++linesNumbered_;
  }

  void Recycle(std::unique_ptr<Chunk> chunk) {
    std::lock_guard lock(freeMutex_);
    if (free_.size() < maxInFlight_ + 2) free_.push_back(std::move(chunk));
  }

  // With workers a chunk holds buffers for its output and diagnostics only
  // from its conversion until it is written, not while it waits for a
  // worker: fewer buffers in all, whose pages are touched once, are taken
  // again the latest first.
  void TakeBuffers(Chunk& chunk) {
    std::lock_guard lock(freeMutex_);
    if (buffers_.empty()) return;
    std::swap(chunk.Output, buffers_.back().Output);
    chunk.Diagnostics.SwapTextBuffer(buffers_.back().Text);
    buffers_.pop_back();
    chunk.Output.Clear();
  }
  void ReturnBuffers(Chunk& chunk) {
    Buffers returned;
    std::swap(chunk.Output, returned.Output);
    chunk.Diagnostics.SwapTextBuffer(returned.Text);
    std::lock_guard lock(freeMutex_);
    if (buffers_.size() < maxInFlight_ + 2) buffers_.push_back(std::move(returned));
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idleWorkers_;
      workReady_.wait(lock, [this] { return !todo_.empty() || stopping_; });
      --idleWorkers_;
      if (stopping_) return;
      Chunk* chunk = todo_.front();
      todo_.pop_front();
      waiting_.store(todo_.size(), std::memory_order_relaxed);
      if (numbersInWorkers_ && !chunk->LineEnds) {
        lock.unlock();
        const std::uint64_t ends = CountNewlines(chunk->Bytes);
        lock.lock();
        chunk->LineEnds = ends;
      }
      if (numbersInWorkers_) {
        NumberReady();
        // The chunk before it went to a worker first, which counts it with
        // no wait of its own.
        numbered_.wait(lock, [this, chunk] { return chunk->Numbered || stopping_ || failure_; });
        if (stopping_) return;
        if (failure_) continue;
      }
      lock.unlock();
      TakeBuffers(*chunk);
      std::exception_ptr failure;
      try {
        format_.Convert(*chunk);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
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
    numbered_.notify_all();
  }

  // Under mutex_: numbers the chunks in flight, in order, whose line ends and
  // whose chunks before are known; one with nothing to convert is then done.
  // A chunk is not written before it is numbered, so the next to number is
  // in flight, and not the one the writer holds.
  void NumberReady() {
    bool any = false;
    for (;;) {
      const std::uint64_t index = nextToNumber_ - written_;
      if (index >= inFlight_.size()) break;
      Chunk& chunk = *inFlight_[static_cast<std::size_t>(index)];
      if (!chunk.LineEnds) break;
      chunk.FirstLine = linesBefore_;
      linesBefore_ += *chunk.LineEnds;
      chunk.Numbered = true;
      ++nextToNumber_;
      any = true;
      if (chunk.Part != Chunk::Kind::Records) {
        chunk.Done = true;
        if (index == 0) frontDone_.notify_one();
      }
    }
    if (any) numbered_.notify_all();
  }

  void WriteInOrder() {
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
        Write(*chunk);
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        NotifyAll();
        return;
      }
      {
        std::lock_guard lock(mutex_);
        inFlight_.pop_front();
        ++written_;
        roomFree_.notify_one();
      }
      ReturnBuffers(*chunk);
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

  ChunkFormat& format_;
  Source& source_;
  Sink& sink_;
  Reporter& reporter_;
  const Reporter* formatter_;
  const bool numbersAsConverted_;
  LineCounts totals_;
  std::uint64_t submitted_ = 0;  // the reader's
  std::exception_ptr inputFailure_;
  std::atomic<bool> inputFailed_ = false;
  // The line ends in the chunks converted, where numbersAsConverted_.
  std::uint64_t linesNumbered_ = 0;
  bool numbersInWorkers_ = false;
  // Where numbersInWorkers_, under mutex_: the next chunk to number, and the
  // line ends of those before it.
  std::uint64_t nextToNumber_ = 0;
  std::uint64_t linesBefore_ = 0;
  std::uint64_t written_ = 0;  // under mutex_: the chunks out of inFlight_
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::size_t maxInFlight_ = 0;
  std::mutex mutex_;
  std::condition_variable roomFree_;   // the reader's: a chunk written
  std::condition_variable workReady_;  // the workers': a chunk to convert
  std::condition_variable frontDone_;  // the writer's: the next chunk converted
  std::condition_variable numbered_;   // the workers': chunks numbered
  std::mutex freeMutex_;
  std::vector<std::unique_ptr<Chunk>> free_;  // written, to be filled again
  struct Buffers {
    ByteBuffer Output;
    ByteBuffer Text;
  };
  std::vector<Buffers> buffers_;                 // under freeMutex_: of chunks written
  std::deque<std::unique_ptr<Chunk>> inFlight_;  // in input order
  std::deque<Chunk*> todo_;                      // to convert
  std::atomic<std::size_t> waiting_ = 0;         // todo_'s size, for the reader
  unsigned idleWorkers_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

// Reads input into chunks that end where the format may cut, and hands over
// a record too long to hold in pieces, or the rest of input in order.
class ChunkReader {
 public:
  ChunkReader(HoldingSource& input, Engine& engine, const ChunkFormat& format,
              const PipelineOptions& options)
      : input_(input), engine_(engine), format_(format), options_(options) {}

  // Input in memory, from pos on: the chunks the reads would give, none of
  // its bytes copied.
  void RunInPlace(std::string_view all, std::size_t pos) {
    using Kind = Chunk::Kind;
    const std::size_t size = all.size();
    // Where no cut comes within a chunk: as far as a record may reach.
    const std::size_t reach = std::max(options_.ChunkBytes, options_.MaxRecordBytes + 1);
    while (pos < size && !engine_.InputFailed()) {
      std::size_t end = std::min(size, pos + options_.ChunkBytes);
      std::optional<std::uint64_t> newlines;
      std::size_t cut = format_.LastCut(all.substr(pos, end - pos), 0, newlines);
      if (cut == 0 && end < size) {
        end = std::min(size, pos + reach);
        newlines.reset();
        cut = format_.LastCut(all.substr(pos, end - pos), 0, newlines);
      }
      if (cut != 0) {
        SubmitInPlace(all, Kind::Records, pos, pos + cut, newlines);
        pos += cut;
        continue;
      }
      if (end == size) {
        SubmitInPlace(all, Kind::Records, pos, size, std::nullopt, true);
        return;
      }
      if (!options_.RecordsInPieces) {
        // The rest in order, as it comes.
        SubmitInPlace(all, Kind::InOrder, pos, end, std::nullopt);
        for (pos = end; pos < size && !engine_.InputFailed(); pos = end) {
          end = std::min(size, pos + options_.ChunkBytes);
          SubmitInPlace(all, Kind::InOrder, pos, end, std::nullopt);
        }
        return;
      }
      // A record too long, passed on in pieces up to its end, the first line end.
      SubmitInPlace(all, Kind::LongStart, pos, end, std::nullopt);
      for (pos = end; pos < size; pos = end) {
        end = std::min(size, pos + options_.ChunkBytes);
        const void* found = std::memchr(all.data() + pos, '\n', end - pos);
        if (found != nullptr) {
          end = static_cast<std::size_t>(static_cast<const char*>(found) - all.data()) + 1;
        }
        SubmitInPlace(all, found != nullptr || end == size ? Kind::LongEnd : Kind::LongPiece, pos,
                      end, std::nullopt);
        if (found != nullptr) break;
      }
      pos = end;
    }
  }

  void Run(std::string_view pending) {
    // Begins with the start of a record, never longer than ChunkBytes +
    // MaxRecordBytes, that the chunk before left over.
    std::unique_ptr<Chunk> chunk = engine_.NewChunk(Chunk::Kind::Records);
    chunk->Input.Append(pending);
    std::size_t searched = 0;
    bool end = false;
    while (!end) {
      ByteBuffer& buffer = chunk->Input;
      std::optional<std::uint64_t> newlines;
      std::size_t cut =
          buffer.Size() > searched ? format_.LastCut(buffer.View(), searched, newlines) : 0;
      // Reads until a record ends: a chunk as soon as there is one, so that a
      // terminal or a slow pipe sees each line's answer.
      while (cut == 0) {
        const std::size_t used = buffer.Size();
        if (used == buffer.Capacity() || buffer.Capacity() - used < options_.ChunkBytes / 2) {
          // A record too long, no end in sight.
          if (used > options_.MaxRecordBytes) break;
          buffer.Reserve(used + options_.ChunkBytes);
        }
        const std::size_t count = input_.Read(buffer.Data() + used, buffer.Capacity() - used);
        if (count == 0) {
          end = true;
          break;
        }
        buffer.Resize(used + count);
        newlines.reset();
        cut = format_.LastCut(buffer.View(), used, newlines);
      }
      if (cut != 0) {
        std::unique_ptr<Chunk> next = engine_.NewChunk(Chunk::Kind::Records);
        next->Input.Append(buffer.View().substr(cut));
        buffer.Resize(cut);
        Submit(std::move(chunk), newlines);
        chunk = std::move(next);
        searched = chunk->Input.Size();
      } else if (!end && options_.RecordsInPieces) {
        chunk->Part = Chunk::Kind::LongStart;
        // What followed the record's end may hold whole records already.
        chunk = PassLongRecord(std::move(chunk), end);
        searched = 0;
      } else if (!end) {
        chunk->Part = Chunk::Kind::InOrder;
        PassRestInOrder(std::move(chunk));
        return;
      } else if (buffer.Size() != 0) {
        if (input_.Failed()) {
          chunk->Part = Chunk::Kind::CutShort;
        } else {
          chunk->Last = true;
        }
        Submit(std::move(chunk), std::nullopt);
      }
    }
  }

 private:
  // Hands on the record begun in start up to its end, the first line end;
  // returns a chunk with what follows it.
  std::unique_ptr<Chunk> PassLongRecord(std::unique_ptr<Chunk> start, bool& end) {
    Submit(std::move(start), std::nullopt);
    const std::size_t pieceBytes = options_.ChunkBytes;
    for (;;) {
      // Pieces as large as a chunk, unless the record ends sooner.
      std::unique_ptr<Chunk> piece = engine_.NewChunk(Chunk::Kind::LongPiece);
      ByteBuffer& bytes = piece->Input;
      bytes.Reserve(pieceBytes);
      std::size_t newline = std::string::npos;
      while (bytes.Size() < pieceBytes && newline == std::string::npos) {
        const std::size_t used = bytes.Size();
        const std::size_t count = input_.Read(bytes.Data() + used, pieceBytes - used);
        if (count == 0) break;
        bytes.Resize(used + count);
        const void* found = std::memchr(bytes.Data() + used, '\n', count);
        if (found != nullptr) {
          newline = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.Data());
        }
      }
      if (newline == std::string::npos && bytes.Size() < pieceBytes) {
        end = true;
        piece->Part = Chunk::Kind::LongEnd;
        Submit(std::move(piece), std::nullopt);
        return engine_.NewChunk(Chunk::Kind::Records);
      }
      if (newline == std::string::npos) {
        Submit(std::move(piece), std::nullopt);
        continue;
      }
      std::unique_ptr<Chunk> rest = engine_.NewChunk(Chunk::Kind::Records);
      rest->Input.Append(bytes.View().substr(newline + 1));
      bytes.Resize(newline + 1);
      piece->Part = Chunk::Kind::LongEnd;
      Submit(std::move(piece), std::nullopt);
      return rest;
    }
  }

  // The rest of input as it comes, from first on.
  void PassRestInOrder(std::unique_ptr<Chunk> first) {
    Submit(std::move(first), std::nullopt);
    for (;;) {
      std::unique_ptr<Chunk> chunk = engine_.NewChunk(Chunk::Kind::InOrder);
      ByteBuffer& bytes = chunk->Input;
      bytes.Reserve(options_.ChunkBytes);
      const std::size_t count = input_.Read(bytes.Data(), options_.ChunkBytes);
      if (count == 0) return;
      bytes.Resize(count);
      Submit(std::move(chunk), std::nullopt);
    }
  }

  // Chunks get the number of line ends before them, or with workers their
  // own where the engine numbers them, unless the format counts them as it
  // converts.
  void Submit(std::unique_ptr<Chunk> chunk, std::optional<std::uint64_t> newlines) {
    if (chunk->InPlaceEnd == 0) chunk->Bytes = chunk->Input.View();
    if (options_.CountLines && engine_.NumbersInWorkers()) {
      if (chunk->Part == Chunk::Kind::Records) {
        chunk->LineEnds = newlines;
        if (!newlines && engine_.ChunksWaiting()) chunk->LineEnds = CountNewlines(chunk->Bytes);
      } else {
        chunk->LineEnds = chunk->Part == Chunk::Kind::LongEnd ? 1 : 0;
      }
    } else if (options_.CountLines && !engine_.NumbersAsConverted()) {
      chunk->FirstLine = lines_;
      if (chunk->Part == Chunk::Kind::Records) {
        lines_ += newlines ? *newlines : CountNewlines(chunk->Bytes);
      }
      if (chunk->Part == Chunk::Kind::LongEnd) ++lines_;
    }
    engine_.Submit(std::move(chunk));
  }

  // A chunk of the bytes [from, to) of all, read in place; copied where
  // fewer than kFastLineSlack bytes follow it in memory.
  void SubmitInPlace(std::string_view all, Chunk::Kind kind, std::size_t from, std::size_t to,
                     std::optional<std::uint64_t> newlines, bool last = false) {
    std::unique_ptr<Chunk> chunk = engine_.NewChunk(kind);
    chunk->Last = last;
    const std::string_view bytes = all.substr(from, to - from);
    if (all.size() - to < kFastLineSlack) {
      chunk->Input.Append(bytes);
      chunk->Bytes = chunk->Input.View();
    } else {
      chunk->Bytes = bytes;
    }
    chunk->InPlaceEnd = to;
    Submit(std::move(chunk), newlines);
  }

  HoldingSource& input_;
  Engine& engine_;
  const ChunkFormat& format_;
  const PipelineOptions& options_;
  std::uint64_t lines_ = 0;
};

}  // namespace

void ByteBuffer::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // A large one in whole blocks of 64 KiB: a chunk's buffer filled again,
  // asked for a few bytes more than the last time, mostly has room.
  constexpr std::size_t kBlockBytes = 64 << 10;
  if (capacity > kBlockBytes) capacity = (capacity + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
  auto bytes = std::make_unique_for_overwrite<char[]>(capacity + kFastLineSlack);
  std::copy_n(bytes_.get(), size_, bytes.get());
  bytes_ = std::move(bytes);
  capacity_ = capacity;
}

namespace {

// Printable ASCII, which every reporter shows as it is, in any encoding.
bool PlainText(std::string_view text) {
  bool plain = true;
  for (const char c : text) plain &= c >= 0x20 && c < 0x7F;
  return plain;
}

}  // namespace

namespace {

// The texts around a diagnostic's are copied in blocks: kBlock - 1 bytes
// past each are readable (padding of their own) and writable.
constexpr std::size_t kBlock = 16;

char* CopyInBlocks(char* out, const char* from, std::size_t size) {
  for (std::size_t at = 0; at < size; at += kBlock) std::memcpy(out + at, from + at, kBlock);
  return out + size;
}

// text, with kBlock bytes of padding after it.
std::string Padded(std::string text) {
  text.append(kBlock, '\0');
  return text;
}

std::string_view Unpadded(const std::string& text) {
  return std::string_view(text).substr(0, text.size() - kBlock);
}

}  // namespace

std::uint32_t HeldDiagnostics::FormOf(const Diagnostic& diagnostic) {
  if (diagnostic.Truncated || !PlainText(diagnostic.Text)) return kNoForm;
  return FormFor(diagnostic.Reason, diagnostic.Where);
}

std::uint32_t HeldDiagnostics::FormFor(std::string_view reason, std::string_view where) {
  if (formatter_ == nullptr) return kNoForm;
  std::uint32_t form = kNoForm;
  for (const Seen& seen : seen_) {
    if (seen.Reason == reason.data() && seen.ReasonSize == reason.size() &&
        seen.Reason != nullptr && SameBytes(forms_[seen.Form].Where, where)) {
      form = seen.Form;
      break;
    }
  }
  if (form == kNoForm) {
    form = FormByText(reason, where);
    if (form == kNoForm) return kNoForm;
    seen_[nextSeen_] = {.Reason = reason.data(), .ReasonSize = reason.size(), .Form = form};
    nextSeen_ = (nextSeen_ + 1) % seen_.size();
  }
  return forms_[form].Formatted ? form : kNoForm;
}

std::uint32_t HeldDiagnostics::FormByText(std::string_view reason, std::string_view where) {
  const auto same = [&](const AroundText& form) {
    return form.Reason == reason && form.Where == where;
  };
  std::uint32_t form = 0;
  while (form < forms_.size() && !same(forms_[form])) ++form;
  if (form == forms_.size()) {
    // A chunk sees a few reasons and places; past a few more, each is
    // formatted whole.
    constexpr std::size_t kMaxForms = 32;
    if (forms_.size() == kMaxForms) return kNoForm;
    AroundText around{std::string(reason), std::string(where), {}};
    std::string close;
    around.Formatted = formatter_->FormatAroundText(reason, where, around.Middle, close);
    around.Middle = Padded(std::move(around.Middle));
    if (around.Formatted && !head_) {
      std::string before;
      formatter_->FormatBeforeLine(before);
      head_.emplace(Padded(std::move(before)), Padded(std::move(close)));
    }
    if (around.Formatted) {
      const std::string_view head = Unpadded(head_->first);
      const std::string_view middle = Unpadded(around.Middle);
      const std::string_view tail = Unpadded(head_->second);
      around.Short = head.size() <= around.Head.size() &&
                     middle.size() <= around.ShortMiddle.size() &&
                     tail.size() <= around.Close.size();
      if (around.Short) {
        around.HeadLength = static_cast<std::uint8_t>(head.size());
        around.MiddleLength = static_cast<std::uint8_t>(middle.size());
        around.CloseLength = static_cast<std::uint8_t>(tail.size());
        std::copy(head.begin(), head.end(), around.Head.begin());
        std::copy(middle.begin(), middle.end(), around.ShortMiddle.begin());
        std::copy(tail.begin(), tail.end(), around.Close.begin());
      }
    }
    forms_.push_back(std::move(around));
  }
  return form;
}

void HeldDiagnostics::AppendAround(std::uint64_t line, std::uint32_t form, std::string_view text,
                                   bool textPadded) {
  if (forms_[form].Short && text.size() <= kBlock) {
    // PutShort reads a whole block of text.
    std::array<char, kBlock> block{};
    if (!textPadded) CopyShort(block.data(), text);
    ShortDone(
        PutShort(ShortRoom(1), form, line, textPadded ? text.data() : block.data(), text.size()));
    return;
  }
  const std::string_view before = Unpadded(head_->first);
  const std::string_view close = Unpadded(head_->second);
  const std::string_view middle = Unpadded(forms_[form].Middle);
  text_.EnsureRoom(before.size() + kLineDigits + middle.size() + text.size() + close.size() +
                   kBlock);
  char* const start = text_.Data() + text_.Size();
  char* out = CopyInBlocks(start, before.data(), before.size());
  out = WriteDecimal(out, line);
  out = CopyInBlocks(out, middle.data(), middle.size());
  if (textPadded) {
    out = CopyInBlocks(out, text.data(), text.size());
  } else {
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  }
  out = CopyInBlocks(out, close.data(), close.size());
  text_.Resize(text_.Size() + static_cast<std::size_t>(out - start));
}

void HeldDiagnostics::Diagnose(const Diagnostic& diagnostic) {
  if (formatter_ != nullptr) {
    if (const std::uint32_t form = FormOf(diagnostic); form != kNoForm) {
      return AppendAround(diagnostic.Line, form, diagnostic.Text);
    }
    scratch_.clear();
    formatter_->Format(diagnostic, scratch_);
    text_.Append(scratch_);
    return;
  }
  Held held{diagnostic, bytes_.size(), bytes_.size() + diagnostic.Text.size()};
  bytes_.append(diagnostic.Text).append(diagnostic.Where);
  held_.push_back(held);
}

Diagnostic HeldDiagnostics::Restored(const Held& held) const {
  Diagnostic copy = held.Copy;
  copy.Text = std::string_view(bytes_).substr(held.TextAt, copy.Text.size());
  copy.Where = std::string_view(bytes_).substr(held.WhereAt, copy.Where.size());
  return copy;
}

void HeldDiagnostics::ReplayTo(Reporter& reporter) const {
  if (text_.Size() != 0) reporter.WriteFormatted(text_.View());
  for (const Held& held : held_) reporter.Diagnose(Restored(held));
}

unsigned ThreadsFor(unsigned requested) {
  if (requested != 0) return requested;
  // On up to four cores every core converts, as the reader and the writer
  // mostly wait; past that one is left to them, whose wake-ups would hold
  // up a worker of every core.
  const unsigned cores = UsableCores();
  if (cores <= 1) return 1;
  if (cores <= 4) return cores;
  return std::min(cores - 1, kMaxAutoThreads);
}

std::size_t AfterLastNewline(std::string_view data, std::size_t from) {
  const void* found = memrchr(data.data() + from, '\n', data.size() - from);
  return found == nullptr
             ? 0
             : static_cast<std::size_t>(static_cast<const char*>(found) - data.data()) + 1;
}

// "\n" in bytes, sixteen at a time; without SSE2 eight at a time: a byte is
// "\n" when it is zero after the XOR, found exactly (no borrow between bytes)
// by the high bit of ((x & 0x7F..) + 0x7F..) | x. No popcount: it is a call
// without -mpopcnt.
std::uint64_t CountNewlines(std::string_view bytes) {
  std::uint64_t count = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Each byte of sums counts the line ends of its column, up to 255 blocks
  // at a time, then the columns are added up.
  const __m128i newline = _mm_set1_epi8('\n');
  while (bytes.size() - i >= 16) {
    __m128i sums = _mm_setzero_si128();
    const std::size_t blocks = std::min<std::size_t>((bytes.size() - i) / 16, 255);
    for (std::size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(block, newline));
    }
    const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
    count += static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
             static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  }
#else
  constexpr std::uint64_t kNewlines = 0x0A0A0A0A0A0A0A0Aull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t x = word ^ kNewlines;
    const std::uint64_t nonZero = ((x & kLow7) + kLow7) | x;
    // One bit a byte, summed into the top byte by the multiplication.
    count += (((~nonZero & ~kLow7) >> 7) * 0x0101010101010101ull) >> 56;
  }
#endif
  for (; i < bytes.size(); ++i) count += bytes[i] == '\n' ? 1 : 0;
  return count;
}

char* WriteLongDecimal(char* out, std::uint64_t value) {
  return std::to_chars(out, out + 20, value).ptr;
}

LineCounts RunPipeline(Source& source, std::string_view pending, Sink& sink, Reporter& reporter,
                       ChunkFormat& format, const PipelineOptions& options, LineCounts start) {
  HoldingSource input(source);
  // In place where input lies in memory and what was read of it ends with
  // pending.
  const std::string_view all = source.InPlace();
  const std::size_t read = source.ReadSoFar();
  const bool inPlace = !all.empty() && pending.size() <= read && read <= all.size() &&
                       all.substr(read - pending.size(), pending.size()) == pending;
  LineCounts totals;
  {
    Engine engine(format, source, sink, reporter, options, start);
    ChunkReader reader(input, engine, format, options);
    if (inPlace) {
      reader.RunInPlace(all, read - pending.size());
    } else {
      reader.Run(pending);
    }
    engine.Finish();
    if (engine.InputFailed()) engine.RethrowInputFailure();
    if (!input.Failed()) format.Finish(sink, reporter, engine.Totals());
    totals = engine.Totals();
  }
  if (input.Failed()) input.RethrowFailure(totals);
  return totals;
}

}  // namespace batch
