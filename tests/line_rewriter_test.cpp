#include "batch/line_rewriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "batch/mail_text.h"
#include "batch/pipeline.h"
#include "tests/failing_source.h"

namespace batch {
namespace {

using namespace std::string_literals;
using renumbering::Outcome;

struct Report {
  std::uint64_t Line;
  std::string Reason;
  std::string Text;
  bool Truncated;
  friend bool operator==(const Report&, const Report&) = default;
  friend void PrintTo(const Report& r, std::ostream* out) {
    *out << r.Line << ": " << r.Reason << " \"" << r.Text << "\"" << (r.Truncated ? "..." : "");
  }
};

class RecordingReporter : public Reporter {
 public:
  void Diagnose(const Diagnostic& d) override {
    Reported.push_back({d.Line, std::string(d.Reason), std::string(d.Text), d.Truncated});
  }
  std::vector<Report> Reported;
};

struct RunResult {
  std::string Output;
  LineCounts Counts;
  std::vector<Report> Reported;
};

RunResult Rewrite(std::string_view input, LineOptions options = {},
                  std::size_t pieceSize = std::string_view::npos) {
  StringSource source(input, pieceSize);
  StringSink sink;
  RecordingReporter reporter;
  RunResult result;
  result.Counts = RewriteLines(source, sink, options, reporter);
  result.Output = sink.Bytes();
  result.Reported = reporter.Reported;
  return result;
}

// The same over bytes read in place, as a mapped file is.
RunResult RewriteInPlace(std::string_view input, LineOptions options = {}) {
  InPlaceSource source(input);
  StringSink sink;
  RecordingReporter reporter;
  RunResult result;
  result.Counts = RewriteLines(source, sink, options, reporter);
  result.Output = sink.Bytes();
  result.Reported = reporter.Reported;
  return result;
}

// Every way of running the rewriter gives the same bytes and reports.
std::vector<RunResult> RewriteEveryWay(std::string_view input, Format format) {
  std::vector<RunResult> runs;
  for (const unsigned threads : {1u, 4u}) {
    for (const std::size_t piece : {std::string_view::npos, std::size_t{1}, std::size_t{7}}) {
      runs.push_back(Rewrite(input, {.Format = format, .Threads = threads}, piece));
    }
    runs.push_back(RewriteInPlace(input, {.Format = format, .Threads = threads}));
  }
  return runs;
}

struct StreamCase {
  std::string Name;
  std::string Input;
  std::string Output;
  std::vector<Report> Reported;
  std::uint64_t Lines;
  std::uint64_t Blank;
  batch::Format Format = batch::Format::National;
  friend void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.Name; }
};

class StreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, OneLineOutForEachLineIn) {
  const StreamCase& c = GetParam();
  for (const RunResult& run : RewriteEveryWay(c.Input, c.Format)) {
    EXPECT_EQ(run.Output, c.Output);
    EXPECT_EQ(run.Reported, c.Reported);
    EXPECT_EQ(run.Counts.Lines, c.Lines);
    EXPECT_EQ(run.Counts.Blank, c.Blank);
    EXPECT_EQ(run.Counts.Bytes, c.Input.size());
    std::uint64_t byOutcome = 0;
    for (const std::uint64_t count : run.Counts.ByOutcome) byOutcome += count;
    EXPECT_EQ(byOutcome + run.Counts.Blank, run.Counts.Lines);
    EXPECT_EQ(run.Counts.AllGood(), c.Reported.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StreamTest,
    testing::Values(
        StreamCase{"Empty", "", "", {}, 0, 0},
        StreamCase{"EveryOutcome",
                   "0814 20001\n037 6320001\n0905 123456\n0999 12345\nabc\n",
                   "037 6320001\n037 6320001\n0905 123456\n0999 12345\nabc\n",
                   {{4, "unknown prefix", "0999 12345", false}, {5, "letters", "abc", false}},
                   5,
                   0},
        StreamCase{"CrlfKeptAsFound",
                   "0814 20001\r\n087 30001\n(0814) 20001\r\n",
                   "037 6320001\r\n037 7330001\n037 6320001\r\n",
                   {},
                   3,
                   0},
        StreamCase{
            "LastLineWithoutEnding", "0814 20001\n087 30001", "037 6320001\n037 7330001", {}, 2, 0},
        StreamCase{"LastLineEndsInReturn", "0814 20001\r", "037 6320001\r", {}, 1, 0},
        StreamCase{"ReturnInsideALine",
                   "0814\r20001\n",
                   "0814\r20001\n",
                   {{1, "letters", "0814\r20001", false}},
                   1,
                   0},
        StreamCase{"BlankLinesPassThrough",
                   "\n  \n\r\n0814 20001\n\t\n",
                   "\n  \n\r\n037 6320001\n\t\n",
                   {},
                   5,
                   4},
        StreamCase{"NulAndControlBytesUnchanged",
                   "0814\0 20001\n\x1b[31m\n"s,
                   "0814\0 20001\n\x1b[31m\n"s,
                   {{1, "letters", "0814\0 20001"s, false}, {2, "letters", "\x1b[31m", false}},
                   2,
                   0},
        StreamCase{"NotUtf8Unchanged",
                   "\xff\xfe 0814\n0814 20001\n",
                   "\xff\xfe 0814\n037 6320001\n",
                   {{1, "letters", "\xff\xfe 0814", false}},
                   2,
                   0},
        StreamCase{"EveryNotation",
                   "0814/20001\n0814-20001\n0814 20 001\n081420001\n+421 814 20001\n"
                   "00421 814 20001\n+421 (0) 814 20001\n",
                   "037 6320001\n037 6320001\n037 6320001\n037 6320001\n+421 37 6320001\n"
                   "00421 37 6320001\n+421 37 6320001\n",
                   {},
                   7,
                   0},
        StreamCase{"E164",
                   "0814 20001\r\n0999 1\n02 1234567",
                   "+421376320001\r\n0999 1\n+42121234567",
                   {{2, "unknown prefix", "0999 1", false}},
                   3,
                   0,
                   Format::E164}));

TEST(LineRewriterTest, JsonGivesOneObjectALine) {
  const std::string input = "0814 20001\r\n\n0999 1\nx\xff\n0814";
  for (const RunResult& run : RewriteEveryWay(input, Format::Json)) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= run.Output.size()) {
      const std::size_t end = std::min(run.Output.find('\n', start), run.Output.size());
      lines.push_back(run.Output.substr(start, end - start));
      start = end + 1;
    }
    ASSERT_EQ(lines.size(), 5u) << run.Output;
    EXPECT_TRUE(lines[0].ends_with('\r'));
    const auto converted = nlohmann::json::parse(lines[0].substr(0, lines[0].size() - 1));
    EXPECT_EQ(converted.at("input"), "0814 20001");
    EXPECT_EQ(converted.at("outcome"), "converted");
    EXPECT_EQ(converted.at("national"), "037 6320001");
    EXPECT_EQ(converted.at("e164"), "+421376320001");
    EXPECT_EQ(converted.at("NewPrefix"), "037");
    EXPECT_EQ(converted.at("NewLocalNumber"), "6320001");
    EXPECT_EQ(converted.at("OldUtoLine"), "Staré UTO: 0814 - Zlaté Moravce");
    EXPECT_EQ(converted.at("InfoLine"), "Miestne volania: Nitra, Zlaté Moravce");
    EXPECT_EQ(lines[1], "");
    const auto unknown = nlohmann::json::parse(lines[2]);
    EXPECT_EQ(unknown.at("outcome"), "unknown");
    EXPECT_EQ(unknown.at("reason"), "unknown prefix");
    EXPECT_EQ(unknown.at("InfoLine"), renumbering::texts::UnknownPrefix);
    EXPECT_FALSE(unknown.contains("national"));
    const auto letters = nlohmann::json::parse(lines[3]);
    EXPECT_EQ(letters.at("input"), "x\xEF\xBF\xBD");
    EXPECT_EQ(letters.at("outcome"), "unreadable");
    EXPECT_EQ(letters.at("reason"), "letters");
    EXPECT_FALSE(letters.contains("NewPrefix"));
    EXPECT_EQ(nlohmann::json::parse(lines[4]).at("reason"), "no local number");
  }
}

// Bytes of a generated input, never held whole: a line of length bytes of
// "9" between two numbers, with the ending given.
class LongLineSource : public Source {
 public:
  LongLineSource(std::size_t length, std::string ending)
      : head_("0814 20001\n"), tail_(ending + "087 30001\n"), length_(length) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t total = head_.size() + length_ + tail_.size();
    const std::size_t count = std::min(size, total - position_);
    for (std::size_t i = 0; i < count; ++i, ++position_) buffer[i] = ByteAt(position_);
    return count;
  }
  bool AtEnd() const { return position_ == head_.size() + length_ + tail_.size(); }

 private:
  char ByteAt(std::size_t i) const {
    if (i < head_.size()) return head_[i];
    if (i < head_.size() + length_) return '9';
    return tail_[i - head_.size() - length_];
  }
  std::string head_;
  std::string tail_;
  std::size_t length_;
  std::size_t position_ = 0;
};

// Keeps a summary of what it was given, not the bytes.
class SummarySink : public Sink {
 public:
  explicit SummarySink(const LongLineSource& source) : source_(source) {}
  void Write(std::string_view bytes) override {
    if (written_ == 0 && !bytes.empty()) writtenBeforeInputEnded_ = !source_.AtEnd();
    written_ += bytes.size();
    largestWrite_ = std::max(largestWrite_, bytes.size());
    nines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '9'));
    if (bytes.size() < 64) lastSmall_.assign(bytes);
    tail_.append(bytes.substr(bytes.size() > 64 ? bytes.size() - 64 : 0));
    if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
  }
  const LongLineSource& source_;
  std::size_t written_ = 0;
  std::size_t largestWrite_ = 0;
  std::size_t nines_ = 0;
  bool writtenBeforeInputEnded_ = false;
  std::string lastSmall_;
  std::string tail_;
};

TEST(LineRewriterTest, AHundredMegabyteLineStreamsThroughUnchanged) {
  constexpr std::size_t kLength = 100u << 20;
  for (const unsigned threads : {1u, 4u}) {
    for (const std::string& ending : {"\n"s, "\r\n"s}) {
      LongLineSource source(kLength, ending);
      SummarySink sink(source);
      RecordingReporter reporter;
      const LineCounts counts = RewriteLines(source, sink, {.Threads = threads}, reporter);
      EXPECT_EQ(sink.written_, 12 + kLength + ending.size() + 12);
      EXPECT_EQ(sink.nines_, kLength);
      EXPECT_TRUE(sink.tail_.ends_with("9" + ending + "037 7330001\n")) << sink.tail_;
      // Streamed: output began long before the input ended, in pieces.
      EXPECT_TRUE(sink.writtenBeforeInputEnded_);
      EXPECT_LE(sink.largestWrite_, 4u << 20);
      EXPECT_EQ(counts.Lines, 3u);
      EXPECT_EQ(counts[Outcome::Converted], 2u);
      EXPECT_EQ(counts[Outcome::Unreadable], 1u);
      ASSERT_EQ(reporter.Reported.size(), 1u);
      EXPECT_EQ(reporter.Reported[0],
                (Report{2, "line too long", std::string(kMaxQuotedBytes, '9'), true}));
    }
  }
}

TEST(LineRewriterTest, LongLinesOfEveryLengthAroundTheBound) {
  for (const std::size_t length :
       {kMaxLineBytes, kMaxLineBytes + 1, std::size_t{3} << 20, std::size_t{5} << 20}) {
    for (const Format format : {Format::National, Format::Json}) {
      for (const std::string& ending : {"\n"s, "\r\n"s, ""s}) {
        SCOPED_TRACE(std::to_string(length) + " " + ending);
        const std::string line(length, '7');
        const std::string input = "0814 20001\n" + line + ending + (ending.empty() ? "" : "x\n");
        const bool tooLong = length > kMaxLineBytes;
        for (const RunResult& run : RewriteEveryWay(input, format)) {
          EXPECT_EQ(run.Counts.Lines, ending.empty() ? 2u : 3u);
          ASSERT_FALSE(run.Reported.empty());
          EXPECT_EQ(run.Reported[0].Line, 2u);
          EXPECT_EQ(run.Reported[0].Reason, tooLong ? "line too long" : "too many digits");
          EXPECT_EQ(run.Reported[0].Truncated, true);
          if (format == Format::National) {
            EXPECT_EQ(run.Output, "037 6320001\n" + input.substr(11));
          } else {
            const std::size_t first = run.Output.find('\n');
            const std::size_t second = run.Output.find('\n', first + 1);
            const std::string object = run.Output.substr(first + 1, second - first - 1);
            const bool crlf = object.ends_with('\r');
            EXPECT_EQ(crlf, ending == "\r\n");
            const auto parsed = nlohmann::json::parse(object.substr(0, object.size() - crlf));
            EXPECT_EQ(parsed.at("outcome"), "unreadable");
            EXPECT_EQ(parsed.at("input").get<std::string>().size(),
                      tooLong ? kMaxQuotedBytes : length);
          }
        }
      }
    }
  }
}

// The lines after a line too long to hold are lines like any: read in the
// same pieces as the long line's end, they convert, each on its own.
TEST(LineRewriterTest, LinesAfterALongLineConvert) {
  std::string input = std::string(kMaxLineBytes + 10, '9') + "\n";
  std::string expected = input;
  for (int i = 0; i < 20000; ++i) {
    input += "0814 20001\n";
    expected += "037 6320001\n";
  }
  for (const unsigned threads : {1u, 4u}) {
    for (const std::size_t piece : {std::string_view::npos, std::size_t{4096}}) {
      const RunResult run = Rewrite(input, {.Threads = threads}, piece);
      EXPECT_EQ(run.Output, expected);
      EXPECT_EQ(run.Counts[renumbering::Outcome::Converted], 20000u);
      EXPECT_EQ(run.Reported.size(), 1u);
    }
  }
}

// Random bytes of numbers, blanks, endings and junk: the chunked, threaded
// rewriter gives what converting line by line gives.
TEST(LineRewriterTest, ThreadsAndChunksChangeNothing) {
  std::mt19937_64 random(7);
  const std::vector<std::string> pieces = {
      "0814 20001", "087 30001",      "0709 12345",  "07 1234567", "02 1234567", "0905 123456",
      "0999 12345", "+421 814 20001", "x",           "",           " ",          "\r",
      "\0"s,        "\xff",           "(0814) 20001"};
  for (int round = 0; round < 20; ++round) {
    // Tiny bounds in some rounds, so that lines too long and chunk ends are many.
    const bool tiny = round % 2 == 1;
    const std::size_t maxLineBytes = tiny ? 1 + random() % 12 : kMaxLineBytes;
    const std::size_t chunkBytes = tiny ? 1 + random() % 64 : 0;
    std::string input;
    std::string expected;
    const int lines = static_cast<int>(random() % 40000);
    for (int i = 0; i < lines; ++i) {
      std::string text = pieces[random() % pieces.size()] +
                         (random() % 8 == 0 ? pieces[random() % pieces.size()] : "");
      // A "\r" at the end of a line is its ending's.
      if (text.ends_with('\r')) text += 'x';
      const std::string ending = (random() % 4 == 0 ? "\r\n" : "\n");
      const bool last = i + 1 == lines && random() % 2 == 0;
      input += text + (last ? "" : ending);
      RewriteLine(text, Format::National, expected, maxLineBytes);
      if (!last) expected += ending;
    }
    const LineOptions options{.MaxLineBytes = maxLineBytes, .ChunkBytes = chunkBytes};
    LineOptions sequentialOptions = options;
    sequentialOptions.Threads = 1;
    const RunResult sequential = Rewrite(input, sequentialOptions);
    EXPECT_EQ(sequential.Output, expected);
    LineOptions threadedOptions = options;
    threadedOptions.Threads = 8;
    const RunResult threaded = Rewrite(input, threadedOptions, 1 + random() % 5000);
    EXPECT_EQ(threaded.Output, expected);
    EXPECT_EQ(threaded.Reported, sequential.Reported);
    EXPECT_EQ(threaded.Counts.ByOutcome, sequential.Counts.ByOutcome);
    for (const unsigned threads : {1u, 8u}) {
      LineOptions inPlaceOptions = options;
      inPlaceOptions.Threads = threads;
      const RunResult inPlace = RewriteInPlace(input, inPlaceOptions);
      EXPECT_EQ(inPlace.Output, expected);
      EXPECT_EQ(inPlace.Reported, sequential.Reported);
      EXPECT_EQ(inPlace.Counts.ByOutcome, sequential.Counts.ByOutcome);
      EXPECT_EQ(inPlace.Counts.Lines, sequential.Counts.Lines);
      EXPECT_EQ(inPlace.Counts.Bytes, input.size());
    }
  }
}

// A reporter that formats on the workers: "LINE|REASON|TEXT" lines. With
// around, the text around a plain one is formatted apart, except for unknown
// prefixes (so that a chunk holds both kinds). A reason is followed by
// filler: a long one takes the worker's path for long texts.
class FormattingReporter : public Reporter {
 public:
  explicit FormattingReporter(bool around = false, std::string filler = {})
      : around_(around), filler_(std::move(filler)) {}
  void Diagnose(const Diagnostic& d) override { Format(d, Text); }
  bool FormatsOnWorkers() const override { return true; }
  void Format(const Diagnostic& d, std::string& out) const override {
    FormatBeforeLine(out);
    out += std::to_string(d.Line);
    Tail(d, out);
  }
  void WriteFormatted(std::string_view text) override { Text += text; }
  void FormatBeforeLine(std::string& out) const override { out += "at "; }
  bool FormatAroundText(std::string_view reason, std::string_view /*where*/, std::string& middle,
                        std::string& close) const override {
    if (!around_ || reason == "unknown prefix") return false;
    middle.append("|").append(reason).append(filler_).append("|");
    close.append("\n");
    return true;
  }
  std::string Text;

 private:
  void Tail(const Diagnostic& d, std::string& out) const {
    out.append("|").append(d.Reason).append(filler_).append("|").append(d.Text).append("\n");
  }
  bool around_;
  std::string filler_;
};

// Diagnostics formatted on the workers, whole or around their texts, come
// out as the plain reporter gets them, line by line.
TEST(LineRewriterTest, DiagnosticsFormattedOnWorkersKeepTheirLinesAndOrder) {
  std::mt19937_64 random(11);
  const std::vector<std::string> pieces = {
      "0814 20001", "0999 12345", "0999 1234x",  "x",         "0905 12345",
      "",           "0600 99999", "0818 711161", "07 686094", "0999 1234\x01"};
  std::string input;
  for (int i = 0; i < 30000; ++i) input += pieces[random() % pieces.size()] + "\n";
  const std::vector<Report> reported = Rewrite(input, {.Threads = 1}).Reported;
  for (const int kind : {0, 1, 2}) {
    const bool around = kind >= 1;
    const std::string filler(kind == 2 ? 150 : 0, '~');
    std::string expected;
    for (const Report& report : reported) {
      expected += "at " + std::to_string(report.Line) + "|" + report.Reason + filler + "|" +
                  report.Text + "\n";
    }
    for (const unsigned threads : {1u, 8u}) {
      for (const std::size_t chunkBytes : {std::size_t{64}, std::size_t{4096}}) {
        for (const bool inPlace : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "kind " << kind << ", threads " << threads << ", chunks of " << chunkBytes
                       << ", in place " << inPlace);
          StringSource stream(input);
          InPlaceSource mapped(input);
          Source& source = inPlace ? static_cast<Source&>(mapped) : stream;
          StringSink sink;
          FormattingReporter reporter(around, filler);
          RewriteLines(source, sink, {.Threads = threads, .ChunkBytes = chunkBytes}, reporter);
          EXPECT_EQ(reporter.Text, expected);
        }
      }
    }
  }
}

// The reader's count of line ends, in blocks, is the plain count: every
// length and alignment around its blocks, and more line ends in a row than
// a block's column holds.
TEST(LineRewriterTest, LineEndsCountedInBlocksAsOneByOne) {
  std::mt19937_64 random(5);
  std::string bytes(20000, '\0');
  for (char& c : bytes) c = (random() % 4 == 0) ? '\n' : static_cast<char>(random());
  const std::string ends(16 * 300 + 7, '\n');
  for (const std::string* all : {static_cast<const std::string*>(&bytes), &ends}) {
    for (std::size_t from = 0; from < 20; ++from) {
      for (std::size_t size = 0; from + size <= all->size(); size += size < 100 ? 1 : 997) {
        const std::string_view piece = std::string_view(*all).substr(from, size);
        ASSERT_EQ(CountNewlines(piece),
                  static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n')))
            << "from " << from << ", size " << size;
      }
    }
  }
}

// Line numbers written a word at a time are std::to_chars's digits: every
// number below two million, both sides of each power of ten, random ones;
// and so are those written rising, the digits above the last four kept, in
// that order (which falls back at times) and in rising runs of random steps
// across every ten thousand and past 10^8 and 2^64's last ten thousand.
TEST(LineRewriterTest, LineNumbersWrittenAsToChars) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t value = 0; value < 2000000; ++value) values.push_back(value);
  for (std::uint64_t power = 10; power <= 1000000000000000000ull; power *= 10) {
    for (const std::uint64_t near : {power - 1, power, power + 1}) values.push_back(near);
  }
  std::mt19937_64 random(3);
  for (int i = 0; i < 200000; ++i) values.push_back(random() >> (random() % 64));
  values.push_back(UINT64_MAX);
  for (const std::uint64_t start : {std::uint64_t{0}, std::uint64_t{9990}, std::uint64_t{99990000},
                                    std::uint64_t{123456789012}, UINT64_MAX - 30000}) {
    std::uint64_t value = start;
    for (int i = 0; i < 20000 && value >= start; ++i, value += random() % 12) {
      values.push_back(value);
    }
  }
  RisingDecimal rising;
  for (const std::uint64_t value : values) {
    char expected[24];
    char written[24];
    char risen[24];
    const std::string_view digits(
        expected,
        static_cast<std::size_t>(std::to_chars(expected, expected + 20, value).ptr - expected));
    const char* ours = WriteDecimal(written, value);
    ASSERT_EQ(std::string_view(written, static_cast<std::size_t>(ours - written)), digits);
    const char* risenEnd = rising.Write(risen, value);
    ASSERT_EQ(std::string_view(risen, static_cast<std::size_t>(risenEnd - risen)), digits);
  }
}

// Appends of every short size, and past it, come out as std::string's, each
// from its own place in a source and one after the other, so that an
// overlapping copy that wrote a byte too many or too few would show.
TEST(LineRewriterTest, ShortAppendsAsStringAppends) {
  std::string source;
  for (int i = 0; i < 256; ++i) source.push_back(static_cast<char>('A' + i % 53));
  ByteBuffer buffer;
  std::string expected;
  for (std::size_t size = 0; size <= 40; ++size) {
    for (std::size_t from = 0; from + size <= source.size(); from += 37) {
      const std::string_view piece = std::string_view(source).substr(from, size);
      buffer.Append(piece);
      expected.append(piece);
      ASSERT_EQ(buffer.View(), expected) << size << " from " << from;
    }
  }
}

// Short texts compared word-wise are equal exactly where they are: every
// size, a byte changed at every place, and texts of other sizes.
TEST(LineRewriterTest, SameBytesAsStringEquality) {
  for (std::size_t size = 0; size <= 40; ++size) {
    const std::string a(size, 'x');
    EXPECT_TRUE(SameBytes(a, std::string(a))) << size;
    EXPECT_FALSE(SameBytes(a, a + "x")) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string b = a;
      b[at] = 'y';
      EXPECT_FALSE(SameBytes(a, b)) << size << " at " << at;
    }
  }
}

// Formats as the terminal does, its pieces told apart.
class PiecesReporter : public Reporter {
 public:
  void Diagnose(const Diagnostic& diagnostic) override { Format(diagnostic, text); }
  bool FormatsOnWorkers() const override { return true; }
  void Format(const Diagnostic& d, std::string& out) const override {
    out += "head:" + std::to_string(d.Line) + ": " + std::string(d.Where) + ": " +
           std::string(d.Reason) + ": \"" + std::string(d.Text) + "\"\n";
  }
  void WriteFormatted(std::string_view formatted) override { text += formatted; }
  void FormatBeforeLine(std::string& out) const override { out += "head:"; }
  bool FormatAroundText(std::string_view reason, std::string_view where, std::string& middle,
                        std::string& close) const override {
    middle += ": " + std::string(where) + ": " + std::string(reason) + ": \"";
    close += "\"\n";
    return true;
  }
  std::string text;
};

// A chunk's diagnostics, held as text from their forms, say what each says
// as its own formatting would: also where a place of the same length comes
// again at the same address with other bytes (a property's name read into
// the same string), and with reasons that alternate.
TEST(LineRewriterTest, HeldDiagnosticsAsFormattedOneByOne) {
  PiecesReporter formatter;
  HeldDiagnostics held;
  held.Reset(&formatter);
  std::string place = "item1.TEL";
  const std::string_view unknown = renumbering::ReasonOf(Outcome::Unknown, {});
  const std::string_view notToday = renumbering::kReasonNotValidToday;
  std::vector<Diagnostic> said;
  std::vector<std::string> places;
  places.reserve(40);  // the views of said stay in place
  for (int i = 0; i < 40; ++i) {
    place[4] = static_cast<char>('0' + i % 7);
    places.push_back(place);
    const std::string_view reason = i % 3 == 0 ? notToday : unknown;
    const Diagnostic diagnostic = QuotingDiagnostic(static_cast<std::uint64_t>(1000 * i + 7),
                                                    Outcome::Unknown, reason, "0999 12345", place);
    held.Diagnose(diagnostic);
    said.push_back(diagnostic);
    said.back().Where = places.back();
  }
  PiecesReporter replayed;
  held.ReplayTo(replayed);
  PiecesReporter expected;
  for (const Diagnostic& diagnostic : said) expected.Diagnose(diagnostic);
  EXPECT_EQ(replayed.text, expected.text);
}

// Bytes read in place that are no longer input (a mapped file cut shorter):
// the chunks before them come out whole, in order, counted, and then the
// failure; nothing read from the lost bytes is written.
class ShrunkSource : public InPlaceSource {
 public:
  ShrunkSource(std::string_view bytes, std::size_t size) : InPlaceSource(bytes), size_(size) {}
  void CheckInPlace(std::size_t end) override {
    if (end > size_) throw std::system_error(EIO, std::generic_category());
  }

 private:
  std::size_t size_;
};

TEST(LineRewriterTest, InputCutShorterUnderItsViewKeepsTheChunksBefore) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input += i % 3 == 0 ? "0999 12345\r\n" : "0814 20001\n";
  for (const unsigned threads : {1u, 8u}) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{700}, input.size() / 2}) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << ", cut to " << size);
      const LineOptions options{.Threads = threads, .ChunkBytes = 256};
      ShrunkSource source(input, size);
      StringSink sink;
      RecordingReporter reporter;
      try {
        RewriteLines(source, sink, options, reporter);
        ADD_FAILURE() << "the failure was not thrown";
      } catch (const InputFailed& failure) {
        EXPECT_EQ(failure.code(), std::errc::io_error);
        const std::uint64_t bytes = failure.Written().Bytes;
        EXPECT_LE(bytes, size);
        EXPECT_TRUE(bytes == 0 || input[bytes - 1] == '\n');
        // Exactly what the bytes before give.
        const RunResult before = Rewrite(std::string_view(input).substr(0, bytes), options);
        EXPECT_EQ(sink.Bytes(), before.Output);
        EXPECT_EQ(reporter.Reported, before.Reported);
        EXPECT_EQ(failure.Written().Lines, before.Counts.Lines);
      }
    }
  }
}

// A read that fails part way loses nothing read before it: the whole lines
// come out converted and counted, in order, the line it cut short unchanged
// (in JSON, which has no place for it, not at all), and then the failure.
TEST(LineRewriterTest, AFailedReadWritesEverythingReadBeforeIt) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input += i % 3 == 0 ? "0999 12345\r\n" : "0814 20001\n";
  const std::size_t cuts[] = {0, 1, 11, 12, 5000, 5005, input.size() - 1, input.size()};
  for (const Format format : {Format::National, Format::Json}) {
    for (const unsigned threads : {1u, 8u}) {
      for (const std::size_t failAt : cuts) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(format) << ", threads "
                                        << threads << ", failing at " << failAt);
        const std::string_view read = std::string_view(input).substr(0, failAt);
        const std::size_t wholeLines = read.rfind('\n') + 1;  // 0 when there is none
        const LineOptions options{.Format = format, .Threads = threads, .ChunkBytes = 256};
        const RunResult whole = Rewrite(read.substr(0, wholeLines), options);
        const std::string cutShort =
            format == Format::Json ? "" : std::string(read.substr(wholeLines));

        testing_support::FailingSource source(read, 97);
        StringSink sink;
        RecordingReporter reporter;
        try {
          RewriteLines(source, sink, options, reporter);
          ADD_FAILURE() << "the failure was not thrown";
        } catch (const InputFailed& failure) {
          EXPECT_EQ(failure.code(), std::errc::io_error);
          EXPECT_EQ(failure.Written().Lines, whole.Counts.Lines);
          EXPECT_EQ(failure.Written().ByOutcome, whole.Counts.ByOutcome);
          EXPECT_EQ(failure.Written().Bytes, failAt);
          EXPECT_EQ(failure.Written().EndsWithoutNewline, !cutShort.empty());
        }
        EXPECT_EQ(sink.Bytes(), whole.Output + cutShort);
        EXPECT_EQ(reporter.Reported, whole.Reported);
      }
    }
  }
}

}  // namespace
}  // namespace batch

namespace batch {
namespace {

// Running text: the old numbers of each line replaced, nothing else; the
// same in any pieces, on any threads; counts of numbers, reports of the
// ambiguous ones with their line.
TEST(LineRewriterTest, RunningTextReplacesTheOldNumbersOfEachLine) {
  const std::string input =
      "Volajte 0814 20001 alebo (0814) 20002.\r\n"
      "\n"
      "INSERT INTO t VALUES (1,'087 400001'),(2,'+421 814 20004');\n"
      "ID 081420001, suma 087 400,50, mobil 0944 123 456, 0917 123 456, +420 212 345 678";
  const std::string expected =
      "Volajte 037 6320001 alebo 037 6320002.\r\n"
      "\n"
      "INSERT INTO t VALUES (1,'037 7400001'),(2,'+421 37 6320004');\n"
      "ID 081420001, suma 087 400,50, mobil 0944 123 456, 0917 123 456, +420 212 345 678";
  for (const unsigned threads : {1u, 4u}) {
    for (const std::size_t piece : {std::string_view::npos, std::size_t{1}, std::size_t{7}}) {
      const RunResult run =
          Rewrite(input, {.Format = Format::National, .Text = true, .Threads = threads}, piece);
      EXPECT_EQ(run.Output, expected);
      EXPECT_EQ(run.Counts.Lines, 4u);
      EXPECT_EQ(run.Counts[renumbering::Outcome::Converted], 4u);
      EXPECT_EQ(run.Counts[renumbering::Outcome::Ambiguous], 1u);
      EXPECT_EQ(run.Counts[renumbering::Outcome::Mobile], 1u);
      EXPECT_EQ(run.Counts[renumbering::Outcome::Foreign], 1u);
      EXPECT_FALSE(run.Counts.AllGood());
      ASSERT_EQ(run.Reported.size(), 1u);
      EXPECT_EQ(run.Reported[0].Line, 4u);
      EXPECT_EQ(run.Reported[0].Text, "0944 123 456");
    }
  }
  const RunResult old =
      Rewrite("mobil 0944 123 456\n", {.Read = {.AmbiguousAsOld = true}, .Text = true});
  EXPECT_EQ(old.Output, "mobil 053 123456\n");
}

// A tel: link in running text stays a link: no blank in it, the writer's
// own separator.
TEST(LineRewriterTest, TelLinksInRunningTextKeepUriForm) {
  const struct {
    std::string In;
    Format Form;
    std::string Out;
  } cases[] = {
      {"tel:+42181420001\n", Format::National, "tel:+421376320001\n"},
      {"[Servis](tel:+42181420001)\n", Format::National, "[Servis](tel:+421376320001)\n"},
      {"<a href=\"tel:0814-20002\">0814 20002</a>\n", Format::National,
       "<a href=\"tel:037-6320002\">037 6320002</a>\n"},
      {"TEL:0814.20003, Tel: 0814 20003\n", Format::National,
       "TEL:037.6320003, Tel: 037 6320003\n"},
      {"href=\"tel:0814-20002\"\n", Format::E164, "href=\"tel:+421376320002\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rewrite(c.In, {.Format = c.Form, .Text = true}).Output, c.Out) << c.In;
  }
}

// A mail's quoted-printable line that a number makes longer than 76
// characters is broken again with a soft line break; nothing else is: not a
// part of another encoding, not the epilogue, not a text that is no mail.
TEST(LineRewriterTest, QuotedPrintableMailLinesStayWithinTheirLimit) {
  const std::string line =
      "Linka pre v=C5=A1etk=C3=BDch z=C3=A1kazn=C3=ADkov je 0814 20001 nonstop aj =";
  const std::string grown =
      "Linka pre v=C5=A1etk=C3=BDch z=C3=A1kazn=C3=ADkov je 037 6320001 nonstop aj =";
  const std::string head =
      "From: servis@example.sk\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed;\r\n boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: Quoted-Printable\r\n\r\n";
  const std::string tail = "--b1\r\nContent-Type: text/plain\r\n\r\n";
  const std::string in =
      head + line + "\r\nkoniec\r\n" + tail + line + "\r\n--b1--\r\n" + line + "\r\n";
  const std::string out = head +
                          "Linka pre v=C5=A1etk=C3=BDch z=C3=A1kazn=C3=ADkov je 037 6320001 "
                          "nonstop =\r\naj =\r\nkoniec\r\n" +
                          tail + grown + "\r\n--b1--\r\n" + grown + "\r\n";
  for (const std::size_t piece : {std::string_view::npos, std::size_t{1}, std::size_t{13}}) {
    EXPECT_EQ(Rewrite(in, {.Text = true, .ChunkBytes = 64}, piece).Output, out) << piece;
  }
  // Markdown, code: a line ending in " =" is only text.
  const std::string notes = "# Pozn\u00e1mky\n\n" + line + "\n";
  EXPECT_EQ(Rewrite(notes, {.Text = true}).Output, "# Pozn\u00e1mky\n\n" + grown + "\n");
  // The stream of numbers knows no mail.
  EXPECT_FALSE(BeginsWithMailHeaders("Title: Pozn\u00e1mky\n\n0814 20001\n"));
  EXPECT_FALSE(BeginsWithMailHeaders("From: x\nnot a header\n\n"));
  EXPECT_TRUE(BeginsWithMailHeaders("Received: by x;\n\tThu, 1 Jul 2001\nSubject: a\n\nb\n"));
}

// A broken quoted-printable line: no piece over 76, never inside "=XX" or a
// character, the same text once decoded.
TEST(LineRewriterTest, QuotedPrintableBreaksFallBetweenEscapes) {
  for (std::size_t lead = 60; lead < 80; ++lead) {
    const std::string line = std::string(lead, 'a') +
                             "=C3=A1=C5=A1\xC5\xA1"
                             "bbbbbbbbbbbbbbbbbbbbbbbbb=";
    std::string out;
    BreakQuotedPrintable(line, "\n", out);
    std::string joined;
    std::size_t start = 0;
    while (start < out.size()) {
      const std::size_t newline = out.find('\n', start);
      const std::string piece =
          out.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
      EXPECT_LE(piece.size(), kMaxQuotedPrintableLine) << lead;
      const bool last = newline == std::string::npos;
      if (!last) {
        ASSERT_TRUE(piece.ends_with('=')) << lead;
        EXPECT_FALSE(piece.substr(0, piece.size() - 1).ends_with('=')) << lead;
        EXPECT_NE(piece[piece.size() - 3], '=') << lead;
        EXPECT_NE(static_cast<unsigned char>(out[newline + 1]) & 0xC0, 0x80u) << lead;
      }
      joined += last ? piece : piece.substr(0, piece.size() - 1);
      start = last ? out.size() : newline + 1;
    }
    EXPECT_EQ(joined, line) << lead;
  }
}

// Running text is read in its encoding, judged as a CSV file's is or given:
// the byte A0 is a no-break space in Windows-1250 and ends "Š" in UTF-8.
TEST(LineRewriterTest, RunningTextIsReadInItsEncoding) {
  const struct {
    const char* What;
    std::string In;
    std::optional<TextEncoding> Encoding;
    std::string Out;
  } cases[] = {
      {"UTF-8, judged",
       "\u0160"
       "0814 20001 a Tel.:\u00a00814 20002\n",
       std::nullopt,
       "\u0160"
       "0814 20001 a Tel.:\u00a0037 6320002\n"},
      {"Windows-1250, judged",
       "\x8A"
       "0814 20001 a Tel.:\xA0"
       "0814 20002 \x84"
       "0814 20003\x93\n",
       std::nullopt,
       "\x8A"
       "0814 20001 a Tel.:\xA0"
       "037 6320002 \x84"
       "037 6320003\x93\n"},
      {"Windows-1250, given: C5 A0 is \u0139 and a no-break space",
       "\xC5\xA0"
       "0814 20001\n",
       TextEncoding::Windows1250,
       "\xC5\xA0"
       "037 6320001\n"},
      {"UTF-8 past the sample",
       std::string(kEncodingSampleBytes, 'a') + "\n\u0160"
                                                "0814 20001\n",
       std::nullopt,
       std::string(kEncodingSampleBytes, 'a') + "\n\u0160"
                                                "0814 20001\n"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::string_view::npos, std::size_t{1}, std::size_t{5}}) {
      const RunResult run = Rewrite(c.In, {.Text = true, .Encoding = c.Encoding}, piece);
      EXPECT_EQ(run.Output, c.Out) << c.What << ", pieces of " << piece;
    }
    EXPECT_EQ(RewriteInPlace(c.In, {.Text = true, .Encoding = c.Encoding}).Output, c.Out) << c.What;
  }
}

}  // namespace
}  // namespace batch
