// Every text the window's fields can show, for the checks that each fits its
// field: the results of every conversion class, the about texts, the start
// texts, and the longest numbers of every digit.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace ui {

struct ShownText {
  ControlId Field;
  std::string Text;
};

std::vector<ShownText> EveryShownText();

}  // namespace ui
