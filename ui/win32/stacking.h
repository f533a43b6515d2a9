// The order in which the window's controls lie on top of each other.
#pragma once

#include <array>
#include <cstddef>

#include "ui/form.h"

namespace ui::win32 {

// Indexes into kControls, the topmost first. Controls that overlap keep their
// stored order (the earlier on top) and a frame lies below the controls it
// holds. Where that leaves a choice, the tab stops are put in their tab order,
// because the dialog manager moves the focus down this order on Tab.
std::array<std::size_t, kControls.size()> StackingOrder();

}  // namespace ui::win32
