// ConvertNumber over a realistic mix of typed numbers, against a floor: the
// plain way of writing it, a hash map from prefix to row and five freshly
// built strings. Also counts heap allocations per conversion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "allocation_count.h"
#include "renumbering.h"

namespace {

using renumbering::ConvertNumber;

struct TypedNumber {
  std::string prefix;
  std::string localNumber;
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
  std::string oldUto;
  std::string newUto;
  std::string newPrefix;
  std::string localCalls;
};

struct FloorResult {
  std::string oldUtoLine;
  std::string newUtoLine;
  std::string newPrefix;
  std::string newLocalNumber;
  std::string infoLine;
};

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
  FloorResult result{std::string(texts::OldUtoLabel), std::string(texts::NewUtoLabel), "",
                     "", std::string(texts::UnknownPrefix)};
  const auto& table = FloorTable();
  if (const auto it = table.find(prefix); it != table.end()) {
    result.oldUtoLine = std::string(texts::OldUtoLabel) + it->second.oldUto;
    result.newUtoLine = std::string(texts::NewUtoLabel) + it->second.newUto;
    result.newPrefix = it->second.newPrefix;
    result.infoLine = std::string(texts::LocalCallsLabel) + it->second.localCalls;
  } else if (renumbering::IsNewPrefix(prefix)) {
    result.newPrefix = prefix;
    result.infoLine = std::string(texts::AlreadyRenumbered);
  } else if (renumbering::IsMobilePrefix(prefix)) {
    result.newPrefix = prefix;
    result.infoLine = std::string(texts::MobileUnchanged);
  }
  const auto value = renumbering::ReadLocalNumber(localNumber);
  const auto* rule = value ? renumbering::FindLocalNumberRule(prefix, *value) : nullptr;
  result.newLocalNumber = rule ? std::string(rule->LeadDigits) + localNumber : localNumber;
  return result;
}

// The floor is only a fair floor if it gives the same answers.
bool FloorAgrees() {
  for (const auto& n : Mix()) {
    const auto ours = ConvertNumber(n.prefix, n.localNumber);
    const auto floor = FloorConvert(n.prefix, n.localNumber);
    if (ours.OldUtoLine != floor.oldUtoLine || ours.NewUtoLine != floor.newUtoLine ||
        ours.NewPrefix != floor.newPrefix || ours.NewLocalNumber != floor.newLocalNumber ||
        ours.InfoLine != floor.infoLine) {
      std::fprintf(stderr, "floor differs for %s %s\n", n.prefix.c_str(), n.localNumber.c_str());
      return false;
    }
  }
  return true;
}

template <typename Convert>
void RunMix(benchmark::State& state, Convert convert) {
  if (!FloorAgrees()) {
    state.SkipWithError("the floor gives other answers");
    return;
  }
  const auto& mix = Mix();
  std::size_t next = 0;
  const long long before = AllocationCount();
  for (auto _ : state) {
    const TypedNumber& n = mix[next];
    next = next + 1 == mix.size() ? 0 : next + 1;
    auto result = convert(n.prefix, n.localNumber);
    benchmark::DoNotOptimize(result);
  }
  state.counters["allocs/conv"] = benchmark::Counter(
      static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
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
BENCHMARK_CAPTURE(BM_ConvertNumber_One, old_in_band, std::string("0814"), std::string("25431"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, old_no_band, std::string("07"), std::string("5432109"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, last_row, std::string("0949"), std::string("1234"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, new_prefix, std::string("037"), std::string("6320001"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, mobile, std::string("0905"), std::string("123456"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, unknown, std::string("0000"), std::string("1"));
BENCHMARK_CAPTURE(BM_ConvertNumber_One, long_garbage, std::string(4096, 'x'),
                  std::string(4096, '9'));

}  // namespace

BENCHMARK_MAIN();
