#include "line_rewriter.h"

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
#include <vector>

#include "fast_path.h"

namespace batch {

namespace {

using renumbering::Outcome;
using renumbering::ReadFailure;
using renumbering::WholeConversion;

// Input is cut into chunks of whole lines of about this size; a worker
// converts one chunk at a time.
constexpr std::size_t kChunkBytes = 1 << 20;
// JSON grows a line about thirty times: smaller chunks keep memory bounded.
constexpr std::size_t kJsonChunkBytes = 64 << 10;
constexpr unsigned kMaxAutoThreads = 8;
// Chunks read ahead of the one being written, per worker.
constexpr std::size_t kChunksInFlightPerWorker = 2;

WholeConversion Convert(std::string_view text) {
  WholeConversion conversion;
  if (TryFastConversion(text, conversion)) return conversion;
  return renumbering::ConvertWholeNumber(text);
}

std::string_view ReasonOf(Outcome outcome, ReadFailure failure) {
  return outcome == Outcome::Unknown ? kReasonUnknownPrefix : renumbering::FailureReason(failure);
}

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
  object["outcome"] = std::string(renumbering::OutcomeName(conversion.outcome));
  if (!reason.empty()) object["reason"] = std::string(reason);
  if (conversion.outcome != Outcome::Unknown && conversion.outcome != Outcome::Unreadable) {
    renumbering::NumberText buffer;
    object["national"] = std::string(renumbering::FormatNational(conversion.newNumber, buffer));
    object["e164"] = std::string(renumbering::FormatE164(conversion.newNumber, buffer));
  }
  if (conversion.outcome != Outcome::Unreadable) {
    const renumbering::ConversionResult texts =
        renumbering::ConvertNumber(conversion.oldNumber.Prefix(), conversion.oldNumber.Local());
    object["OldUtoLine"] = std::string(texts.OldUtoLine);
    object["NewUtoLine"] = std::string(texts.NewUtoLine);
    object["NewPrefix"] = std::string(texts.NewPrefix);
    object["NewLocalNumber"] = texts.NewLocalNumber;
    object["InfoLine"] = std::string(texts.InfoLine);
  }
  // The input is echoed: bytes that are not UTF-8 become U+FFFD.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace);
}

WholeConversion TooLong() {
  WholeConversion conversion;
  conversion.outcome = Outcome::Unreadable;
  return conversion;
}

// A line that did not convert, by its place in its chunk.
struct ChunkDiagnostic {
  std::uint32_t lineIndex;
  std::uint32_t offset;
  std::uint32_t length;
  Outcome outcome;
  ReadFailure failure;
  bool tooLong;
};

// One piece of input and what became of it.
struct Chunk {
  enum class Kind : std::uint8_t {
    Lines,          // whole lines (and at the end of input a last one without ending)
    LongLineStart,  // the start of a line too long to hold
    LongLinePiece,  // more of it
    LongLineEnd,    // its end, ending included (none at the end of input)
  };
  Kind kind = Kind::Lines;
  std::string input;
  std::string output;
  std::vector<ChunkDiagnostic> diagnostics;
  LineCounts counts;
  bool done = false;
};

// Writes the output of one converted line, or the line itself.
class LineWriter {
 public:
  LineWriter(Format format, std::string& out) : format_(format), out_(out) {}

  void Converted(const WholeConversion& conversion, std::string_view text,
                 std::string_view ending) {
    if (format_ == Format::Json) return Json(text, conversion, {}, ending);
    renumbering::NumberText buffer;
    Append(format_ == Format::E164 ? renumbering::FormatE164(conversion.newNumber, buffer)
                                   : renumbering::FormatNational(conversion.newNumber, buffer));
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
  WholeConversion conversion;
  bool tooLong = false;
  bool Blank() const { return conversion.failure == ReadFailure::Empty; }
  bool Failed() const {
    return !Blank() &&
           (conversion.outcome == Outcome::Unknown || conversion.outcome == Outcome::Unreadable);
  }
  std::string_view Reason() const {
    return tooLong ? kReasonLineTooLong : ReasonOf(conversion.outcome, conversion.failure);
  }
};

// Converts one line (text and its ending) and writes what comes out of it.
LineVerdict WriteLine(std::string_view text, std::string_view ending, Format format,
                      std::string& out) {
  LineVerdict verdict;
  verdict.tooLong = text.size() > kMaxLineBytes;
  verdict.conversion = verdict.tooLong ? TooLong() : Convert(text);
  LineWriter writer(format, out);
  if (verdict.Blank() || (verdict.Failed() && format != Format::Json)) {
    writer.Unchanged(text);
    writer.Unchanged(ending);
  } else if (verdict.Failed()) {
    writer.Json(text.substr(0, verdict.tooLong ? kMaxQuotedBytes : text.size()), verdict.conversion,
                verdict.Reason(), ending, verdict.tooLong);
  } else {
    writer.Converted(verdict.conversion, text, ending);
  }
  return verdict;
}

void ConvertChunk(Chunk& chunk, Format format) {
  const std::string_view input = chunk.input;
  chunk.output.clear();
  chunk.output.reserve(format == Format::Json ? input.size() * 8 : input.size() + input.size() / 2);
  LineCounts& counts = chunk.counts;
  std::size_t start = 0;
  std::uint32_t lineIndex = 0;
  while (start < input.size()) {
    const std::size_t newline = input.find('\n', start);
    const std::size_t end = newline == input.npos ? input.size() : newline + 1;
    const std::string_view line = input.substr(start, end - start);
    const std::string_view text = line.substr(0, line.size() - EndingLength(line));
    const LineVerdict verdict = WriteLine(text, line.substr(text.size()), format, chunk.output);
    ++counts.lines;
    if (verdict.Blank()) {
      ++counts.blank;
    } else {
      ++counts[verdict.conversion.outcome];
    }
    if (verdict.Failed()) {
      chunk.diagnostics.push_back(
          {lineIndex, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(text.size()),
           verdict.conversion.outcome, verdict.conversion.failure, verdict.tooLong});
    }
    counts.endsWithoutNewline = newline == input.npos;
    ++lineIndex;
    start = end;
  }
  counts.bytes = input.size();
}

// Writes chunks in order and reports what they found. One thread at a time.
class Emitter {
 public:
  Emitter(Sink& output, Reporter& reporter, Format format)
      : output_(output), reporter_(reporter), format_(format) {}

  void Emit(const Chunk& chunk) {
    switch (chunk.kind) {
      case Chunk::Kind::Lines:
        EmitLines(chunk);
        break;
      case Chunk::Kind::LongLineStart:
        StartLongLine(chunk.input);
        break;
      case Chunk::Kind::LongLinePiece:
        ContinueLongLine(chunk.input);
        break;
      case Chunk::Kind::LongLineEnd:
        ContinueLongLine(chunk.input);
        EndLongLine(chunk.input);
        break;
    }
    if (chunk.kind != Chunk::Kind::Lines && !chunk.input.empty()) {
      lastByteWasReturn_ = chunk.input.back() == '\r';
    }
    totals_.bytes += chunk.kind == Chunk::Kind::Lines ? 0 : chunk.input.size();
    reporter_.Progress(totals_.bytes, totals_.lines);
  }

  const LineCounts& Totals() const { return totals_; }

 private:
  void EmitLines(const Chunk& chunk) {
    output_.Write(chunk.output);
    for (const ChunkDiagnostic& d : chunk.diagnostics) {
      const std::string_view text =
          std::string_view(chunk.input)
              .substr(d.offset, std::min<std::size_t>(d.length, kMaxQuotedBytes));
      reporter_.Diagnose({.line = totals_.lines + d.lineIndex + 1,
                          .outcome = d.outcome,
                          .reason = d.tooLong ? kReasonLineTooLong : ReasonOf(d.outcome, d.failure),
                          .text = text,
                          .truncated = d.length > kMaxQuotedBytes});
    }
    totals_ += chunk.counts;
  }

  void StartLongLine(std::string_view piece) {
    ++totals_.lines;
    ++totals_[Outcome::Unreadable];
    const std::string_view quoted = piece.substr(0, kMaxQuotedBytes);
    reporter_.Diagnose({.line = totals_.lines,
                        .outcome = Outcome::Unreadable,
                        .reason = kReasonLineTooLong,
                        .text = quoted,
                        .truncated = true});
    if (format_ == Format::Json) {
      output_.Write(JsonLine(quoted, TooLong(), kReasonLineTooLong, true));
    } else {
      output_.Write(piece);
    }
  }

  void ContinueLongLine(std::string_view piece) {
    if (format_ != Format::Json) output_.Write(piece);
  }

  void EndLongLine(std::string_view piece) {
    totals_.endsWithoutNewline = !piece.ends_with('\n');
    if (format_ != Format::Json || totals_.endsWithoutNewline) return;
    // The ending of the line, whose "\r" may have come in the piece before.
    const bool crlf = piece.size() >= 2 ? piece[piece.size() - 2] == '\r' : lastByteWasReturn_;
    output_.Write(crlf ? "\r\n" : "\n");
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
  Pipeline(Emitter& emitter, Format format, unsigned workers) : emitter_(emitter), format_(format) {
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
      if (chunk->kind == Chunk::Kind::Lines) ConvertChunk(*chunk, format_);
      Emit(*chunk);
      return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return inFlight_.size() < maxInFlight_ || failure_; });
    RethrowFailure();
    if (chunk->kind != Chunk::Kind::Lines) chunk->done = true;
    Chunk* raw = chunk.get();
    inFlight_.push_back(std::move(chunk));
    if (!raw->done) todo_.push_back(raw);
    changed_.notify_all();
  }

  // Waits for every chunk to be written.
  void Finish() {
    if (workers_.empty()) return;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return inFlight_.empty() || failure_; });
    }
    Stop();
    RethrowFailure();
  }

 private:
  void Emit(const Chunk& chunk) { emitter_.Emit(chunk); }

  void Work() {
    for (;;) {
      Chunk* chunk = nullptr;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !todo_.empty() || stopping_; });
        if (stopping_) return;
        chunk = todo_.front();
        todo_.pop_front();
      }
      std::exception_ptr failure;
      try {
        ConvertChunk(*chunk, format_);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(mutex_);
      chunk->done = true;
      if (failure && !failure_) failure_ = failure;
      changed_.notify_all();
    }
  }

  void Write() {
    for (;;) {
      std::unique_ptr<Chunk> chunk;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
          return (!inFlight_.empty() && inFlight_.front()->done) || stopping_ || failure_;
        });
        if (stopping_ || failure_) return;
        chunk = std::move(inFlight_.front());
      }
      try {
        Emit(*chunk);
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
        return;
      }
      std::lock_guard lock(mutex_);
      inFlight_.pop_front();
      changed_.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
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
  Format format_;
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::size_t maxInFlight_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Chunk>> inFlight_;  // in input order
  std::deque<Chunk*> todo_;
  std::exception_ptr failure_;
  bool stopping_ = false;
};

unsigned WorkersFor(const LineOptions& options) {
  if (options.threads != 0) return options.threads;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores == 0 ? 1u : cores, 1u, kMaxAutoThreads);
}

std::unique_ptr<Chunk> NewChunk(Chunk::Kind kind, std::string bytes) {
  auto chunk = std::make_unique<Chunk>();
  chunk->kind = kind;
  chunk->input = std::move(bytes);
  return chunk;
}

// Reads input into chunks that end at a line's end, and hands over a line too
// long to hold in pieces.
class ChunkReader {
 public:
  ChunkReader(Source& input, Pipeline& pipeline, std::size_t chunkBytes)
      : input_(input), pipeline_(pipeline), chunkBytes_(chunkBytes) {}

  void Run() {
    std::string carry;  // the start of a line, never longer than chunkBytes_ + kMaxLineBytes
    bool end = false;
    while (!end) {
      std::string buffer = std::move(carry);
      carry.clear();
      std::size_t used = buffer.size();
      std::size_t lastNewline = std::string::npos;
      while (lastNewline == std::string::npos) {
        if (used == buffer.size()) {
          if (used > kMaxLineBytes) break;  // a line too long: no end in sight
          buffer.resize(used + chunkBytes_);
        }
        const std::size_t count = input_.Read(buffer.data() + used, buffer.size() - used);
        if (count == 0) {
          end = true;
          break;
        }
        const char* found = static_cast<const char*>(memrchr(buffer.data() + used, '\n', count));
        used += count;
        if (found != nullptr) lastNewline = static_cast<std::size_t>(found - buffer.data());
      }
      buffer.resize(used);
      if (lastNewline != std::string::npos) {
        carry.assign(buffer, lastNewline + 1);
        buffer.resize(lastNewline + 1);
      } else if (!end) {
        carry = PassLongLine(std::move(buffer), end);
        continue;
      }
      if (!buffer.empty()) pipeline_.Submit(NewChunk(Chunk::Kind::Lines, std::move(buffer)));
    }
  }

 private:
  // Hands on the line begun in start up to its end; returns what follows it.
  std::string PassLongLine(std::string start, bool& end) {
    pipeline_.Submit(NewChunk(Chunk::Kind::LongLineStart, std::move(start)));
    for (;;) {
      // Pieces as large as a chunk, unless the line ends sooner.
      std::string piece(chunkBytes_, '\0');
      std::size_t used = 0;
      std::size_t newline = std::string::npos;
      while (used < piece.size() && newline == std::string::npos) {
        const std::size_t count = input_.Read(piece.data() + used, piece.size() - used);
        if (count == 0) break;
        const void* found = std::memchr(piece.data() + used, '\n', count);
        if (found != nullptr)
          newline = static_cast<std::size_t>(static_cast<const char*>(found) - piece.data());
        used += count;
      }
      piece.resize(used);
      if (newline == std::string::npos && used < chunkBytes_) {
        end = true;
        pipeline_.Submit(NewChunk(Chunk::Kind::LongLineEnd, std::move(piece)));
        return {};
      }
      if (newline == std::string::npos) {
        pipeline_.Submit(NewChunk(Chunk::Kind::LongLinePiece, std::move(piece)));
        continue;
      }
      std::string rest = piece.substr(newline + 1);
      piece.resize(newline + 1);
      pipeline_.Submit(NewChunk(Chunk::Kind::LongLineEnd, std::move(piece)));
      return rest;
    }
  }

  Source& input_;
  Pipeline& pipeline_;
  std::size_t chunkBytes_;
};

}  // namespace

LineCounts& LineCounts::operator+=(const LineCounts& other) {
  for (std::size_t i = 0; i < byOutcome.size(); ++i) byOutcome[i] += other.byOutcome[i];
  blank += other.blank;
  lines += other.lines;
  bytes += other.bytes;
  if (other.lines != 0) endsWithoutNewline = other.endsWithoutNewline;
  return *this;
}

LineCounts RewriteLines(Source& input, Sink& output, const LineOptions& options,
                        Reporter& reporter) {
  Emitter emitter(output, reporter, options.format);
  {
    Pipeline pipeline(emitter, options.format, WorkersFor(options));
    ChunkReader reader(input, pipeline,
                       options.format == Format::Json ? kJsonChunkBytes : kChunkBytes);
    reader.Run();
    pipeline.Finish();
  }
  return emitter.Totals();
}

renumbering::WholeConversion RewriteLine(std::string_view text, Format format, std::string& out) {
  return WriteLine(text, {}, format, out).conversion;
}

}  // namespace batch
