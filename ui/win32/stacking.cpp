#include "ui/win32/stacking.h"

#include <numeric>

namespace ui::win32 {

namespace {

constexpr std::size_t kCount = kControls.size();
using Above = std::array<std::array<bool, kCount>, kCount>;  // above[a][b]: a lies over b

bool Overlap(const TwipsRect& a, const TwipsRect& b) {
  return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
         b.Top < a.Top + a.Height;
}

// The constraints of the table: overlaps and frames.
Above TableConstraints() {
  Above above{};
  for (std::size_t a = 0; a < kCount; ++a) {
    for (std::size_t b = 0; b < kCount; ++b) {
      if (a == b) continue;
      if (kControls[a].Parent == kControls[b].Id) {
        above[a][b] = true;
      } else if (a < b && kControls[b].Parent != kControls[a].Id &&
                 Overlap(kControls[a].Place, kControls[b].Place)) {
        above[a][b] = true;
      }
    }
  }
  return above;
}

// A topological order of the constraints that keeps the stored order where
// it is free; false if they contradict each other.
bool Order(const Above& above, std::array<std::size_t, kCount>& order) {
  std::array<bool, kCount> placed{};
  for (std::size_t position = 0; position < kCount; ++position) {
    std::size_t next = kCount;
    for (std::size_t candidate = 0; candidate < kCount && next == kCount; ++candidate) {
      if (placed[candidate]) continue;
      bool free = true;
      for (std::size_t other = 0; other < kCount; ++other) {
        if (!placed[other] && above[other][candidate]) free = false;
      }
      if (free) next = candidate;
    }
    if (next == kCount) return false;
    placed[next] = true;
    order[position] = next;
  }
  return true;
}

}  // namespace

std::array<std::size_t, kCount> StackingOrder() {
  const Above table = TableConstraints();
  const auto cycle = TabCycle();
  std::array<std::size_t, kCount> order{};
  // Tab wraps around, so any rotation of the cycle will do: take the first
  // that agrees with the table.
  for (std::size_t start = 0; start < cycle.size(); ++start) {
    Above above = table;
    for (std::size_t step = 0; step + 1 < cycle.size(); ++step) {
      above[ControlIndex(cycle[(start + step) % cycle.size()])]
           [ControlIndex(cycle[(start + step + 1) % cycle.size()])] = true;
    }
    if (Order(above, order)) return order;
  }
  Order(table, order);
  return order;
}

}  // namespace ui::win32
