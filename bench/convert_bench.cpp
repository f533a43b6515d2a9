// ConvertNumber over a realistic mix of typed numbers, against a floor: the
// plain way of writing it, a hash map from prefix to row and five freshly
// built strings. Also counts heap allocations per conversion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/allocation_count.h"
#include "renumbering/renumbering.h"

namespace {

using renumbering::ConvertNumber;

// Owned strings, built once, so that handing them to a conversion in the timed loop allocates
// nothing.
struct TypedNumber {
  std::string Prefix;
  std::string LocalNumber;
};

// Mostly old prefixes, as people looked up their old numbers; some of them in
// a lengthened band, a few already new, mobile or mistyped.
const std::vector<TypedNumber>& Mix() {
  static const std::vector<TypedNumber> mix = {
      {"0814", "0925"},   {"0814", "25431"},  {"087", "412345"},   {"07", "5432109"},
      {"088", "123456"},  {"095", "6223344"}, {"0814", "401234"},  {"087", "31200"},
      {"0905", "123456"}, {"037", "6320001"}, {"0000", "1"},       {"0709", "52211"},
      {"0943", "460011"}, {"07", "2345678"},  {"0931", "42112"},   {"0814", "520001"},
  };
  return mix;
}

// The floor: what a first version written without care for allocations does.
struct FloorRow {
  // Copies of the table's texts, which FloorConvert copies once more into each result.
  std::string OldUto;
  std::string NewUto;
  std::string NewPrefix;
  std::string LocalCalls;
};

// The five texts that FloorAgrees compares with ConvertNumber's result, field by field.
struct FloorResult {
  std::string OldUtoLine;
  std::string NewUtoLine;
  std::string NewPrefix;
  std::string NewLocalNumber;
  std::string InfoLine;
};

// Built on the first call and kept. FloorAgrees makes that call before RunMix starts counting, so
// the map's own allocations are not charged to the conversions. Of two rows with the same old
// prefix, emplace would keep the first.
const std::unordered_map<std::string, FloorRow>& FloorTable() {
  static const auto table = [] {
    std::unordered_map<std::string, FloorRow> rows;
    for (const auto& row : renumbering::RenumberingTable) {
      rows.emplace(std::string(row.OldPrefix),
                   FloorRow{std::string(row.OldUto), std::string(row.NewUto),
                            std::string(row.NewPrefix), std::string(row.LocalCalls)});
    }
    return rows;
  }();
  return table;
}

FloorResult FloorConvert(const std::string& prefix, const std::string& localNumber) {
  namespace texts = renumbering::texts;
  // Begins as the answer for an unknown prefix: bare labels and no new prefix. The branches below
  // overwrite just what they know, so a new or mobile prefix keeps the bare labels.
  FloorResult result{std::string(texts::OldUtoLabel), std::string(texts::NewUtoLabel), "",
                     "", std::string(texts::UnknownPrefix)};
  const auto& table = FloorTable();
  // The table is asked first: a prefix that is both an old one and a new one counts as old.
  if (const auto it = table.find(prefix); it != table.end()) {
    result.OldUtoLine = std::string(texts::OldUtoLabel) + it->second.OldUto;
    result.NewUtoLine = std::string(texts::NewUtoLabel) + it->second.NewUto;
    result.NewPrefix = it->second.NewPrefix;
    result.InfoLine = std::string(texts::LocalCallsLabel) + it->second.LocalCalls;
  } else if (renumbering::IsNewPrefix(prefix)) {
    result.NewPrefix = prefix;
    result.InfoLine = std::string(texts::AlreadyRenumbered);
  } else if (renumbering::IsMobilePrefix(prefix)) {
    result.NewPrefix = prefix;
    result.InfoLine = std::string(texts::MobileUnchanged);
  }
  const auto value = renumbering::ReadLocalNumber(localNumber);
  // A local number that cannot be read gets no rule and is returned as typed. The lookup does not
  // depend on which branch above was taken.
  const auto* rule = value ? renumbering::FindLocalNumberRule(prefix, *value) : nullptr;
  // The lead digits go before the text as typed, not before the value read from it, so leading
  // zeros stay: lead digits "6" and "0925" would give "60925".
  result.NewLocalNumber = rule ? std::string(rule->LeadDigits) + localNumber : localNumber;
  return result;
}

// The floor is only a fair floor if it gives the same answers.
bool FloorAgrees() {
  for (const auto& n : Mix()) {
    const auto ours = ConvertNumber(n.Prefix, n.LocalNumber);
    const auto floor = FloorConvert(n.Prefix, n.LocalNumber);
    if (ours.OldUtoLine != floor.OldUtoLine || ours.NewUtoLine != floor.NewUtoLine ||
        ours.NewPrefix != floor.NewPrefix || ours.NewLocalNumber != floor.NewLocalNumber ||
        ours.InfoLine != floor.InfoLine) {
      std::fprintf(stderr, "floor differs for %s %s\n", n.Prefix.c_str(), n.LocalNumber.c_str());
      return false;
    }
  }
  return true;
}

template <typename Convert>
void RunMix(benchmark::State& state, Convert convert) {
  // Checked before the timing, so its cost is not measured; it also builds the static mix and the
  // floor's table ahead of the first count.
  if (!FloorAgrees()) {
    state.SkipWithError("the floor gives other answers");
    return;
  }
  const auto& mix = Mix();
  std::size_t next = 0;
  // The counter covers the whole program, so only the difference from here on belongs to the loop.
  const long long before = AllocationCount();
  for (auto _ : state) {
    const TypedNumber& n = mix[next];
    // Wraps by comparison rather than by a division, which would add to each measured conversion:
    // with 16 entries, 15 is followed by 0.
    next = next + 1 == mix.size() ? 0 : next + 1;
    auto result = convert(n.Prefix, n.LocalNumber);
    // Without this the compiler could drop a result that nobody reads, and the work with it.
    benchmark::DoNotOptimize(result);
  }
  // kAvgIterations divides by the number of iterations: 3200 allocations over 1600 conversions
  // show as 2.
  state.counters["allocs/conv"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
  // One item is one conversion, so the reported items per second are conversions per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_ConvertNumber_Mix(benchmark::State& state) {
  RunMix(state, [](const std::string& p, const std::string& l) { return ConvertNumber(p, l); });
}
BENCHMARK(BM_ConvertNumber_Mix);

void BM_Floor_Mix(benchmark::State& state) { RunMix(state, FloorConvert); }
BENCHMARK(BM_Floor_Mix);

// One class of input at a time, to see where the time goes.
void BM_ConvertNumber_One(benchmark::State& state, std::string prefix, std::string localNumber) {
  for (auto _ : state) {
    auto result = ConvertNumber(prefix, localNumber);
    benchmark::DoNotOptimize(result);
  }
}
// The second argument becomes the end of the benchmark's name, as in
// BM_ConvertNumber_One/old_in_band, and can be picked with --benchmark_filter. The strings are
// made before the loop, so their cost stays out of the time.
BENCHMARK_CAPTURE(BM_ConvertNumber_One, old_in_band, std::string("0814"), std::string("25431"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, old_no_band, std::string("07"), std::string("5432109"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, last_row, std::string("0949"), std::string("1234"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, new_prefix, std::string("037"), std::string("6320001"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, mobile, std::string("0905"), std::string("123456"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, unknown, std::string("0000"), std::string("1"));
// 4096 characters in each field show whether the time grows with the length of useless input.
BENCHMARK_CAPTURE(BM_ConvertNumber_One, long_garbage, std::string(4096, 'x'),
                  std::string(4096, '9'));

}  // namespace

BENCHMARK_MAIN();
