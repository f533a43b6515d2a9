// The stream's fast path for "PREFIX LOCAL" lines over the line mix of
// bench/stream_bench.sh (the same generator, in memory): bytes per second on
// one core, as the stream's loop calls it (unknown prefixes passed on and
// listed, and the lines converted to no number of today's plan).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/fast_path.h"

namespace {

// The mix of stream_bench.sh: a third in or near the lengthened bands, a
// third other old prefixes, the rest new, mobile and unknown.
std::string LineMix(std::size_t lines) {
  constexpr std::array<std::string_view, 44> kOld = {
      "088",  "0867", "0935", "0936", "0938", "0937", "07",   "0709", "0707", "0706", "0708",
      "0933", "0939", "0932", "0931", "0943", "095",  "0818", "0819", "0817", "0816", "0968",
      "092",  "0964", "0963", "0969", "0827", "0822", "0825", "091",  "0934", "0862", "0941",
      "0942", "0801", "0703", "0802", "0944", "0966", "0965", "0813", "0812", "0810", "0811"};
  constexpr std::array<std::string_view, 16> kNew = {"048", "054", "02",  "031", "057", "055",
                                                     "037", "035", "052", "042", "051", "046",
                                                     "058", "034", "053", "036"};
  constexpr std::array<std::string_view, 4> kMobile = {"0905", "0903", "0904", "0907"};
  constexpr std::array<std::string_view, 4> kUnknown = {"0999", "0800", "0123", "0600"};
  std::string text;
  std::uint64_t seed = 20010701;
  const auto next = [&seed] {
    seed = (seed * 69069 + 1) % 4294967296;
    return seed;
  };
  const auto line = [&text](std::string_view prefix, std::uint64_t local) {
    text.append(prefix).append(" ").append(std::to_string(local)).append("\n");
  };
  for (std::size_t i = 0; i < lines; ++i) {
    const std::uint64_t kind = next() / 268435456;
    const std::uint64_t r = next() / 256;
    if (kind < 2)
      line("0814", 20000 + r % 20001);
    else if (kind < 3)
      line("0814", 400000 + r % 100001);
    else if (kind < 4)
      line("087", 30000 + r % 10001);
    else if (kind < 5)
      line("087", 400000 + r % 100001);
    else if (kind < 6)
      line("0814", 500000 + r % 400000);
    else if (kind < 11)
      line(kOld[r % kOld.size()], 100000 + r % 900000);
    else if (kind < 13)
      line(kNew[r % kNew.size()], 1000000 + r % 9000000);
    else if (kind < 15)
      line(kMobile[r % kMobile.size()], 100000 + r % 900000);
    else
      line(kUnknown[r % kUnknown.size()], 10000 + r % 90000);
  }
  return text;
}

// Over about 1 MB of lines, as a chunk of the stream is converted.
void BM_FastLines_StreamMix(benchmark::State& state) {
  const bool e164 = state.range(0) != 0;
  std::string input = LineMix(100000);
  const std::size_t size = input.size();
  input.append(batch::kFastLineSlack, '\0');
  const std::string_view bytes(input.data(), size);
  std::vector<char> out(2 * size + 64 + batch::kFastLineSlack);
  std::array<batch::FastUnknown, 256> unknown;
  std::uint64_t converted = 0;
  for (auto _ : state) {
    std::size_t start = 0;
    std::size_t written = 0;
    while (start < size) {
      const batch::FastRun run =
          batch::TryFastLines(bytes.substr(start), e164, out.data() + written, out.size() - written,
                              unknown.data(), unknown.size());
      start += run.Consumed;
      written += run.Written;
      converted += run.Lines;
      // A line it leaves to the full reader (today's plan decides on more
      // than the prefix and the length), stepped over.
      if (run.Consumed == 0) start = bytes.find('\n', start) + 1;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100000,
                                                 benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(converted);
}
BENCHMARK(BM_FastLines_StreamMix)->Arg(0)->Arg(1)->ArgName("e164");

// One line at a time, unknown prefixes stepped over.
void BM_FastLine_StreamMix(benchmark::State& state) {
  std::string input = LineMix(100000);
  const std::size_t size = input.size();
  input.append(batch::kFastLineSlack, '\0');
  const std::string_view bytes(input.data(), size);
  std::vector<char> out(2 * size + 64 + batch::kFastLineSlack);
  for (auto _ : state) {
    std::size_t start = 0;
    std::size_t written = 0;
    while (start < size) {
      const batch::FastLine line =
          batch::TryFastLine(bytes.substr(start), false, out.data() + written);
      if (line.Consumed == 0) {
        start = bytes.find('\n', start) + 1;
        continue;
      }
      start += line.Consumed;
      written += line.Written;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_FastLine_StreamMix);

}  // namespace

BENCHMARK_MAIN();
