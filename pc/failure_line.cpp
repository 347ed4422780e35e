// SPDX-License-Identifier: MIT
// The failure line's hook: set once at the start, called at most once, as
// the program ends.
#include "pc/failure_line.h"

namespace pc::detail {
namespace {

FailureShower g_shower = nullptr;

}  // namespace

void SetFailureShower(FailureShower shower) {
  g_shower = shower;
}

void ShowFailureLine(const std::string& line) {
  if (g_shower) g_shower(line);
}

}  // namespace pc::detail
