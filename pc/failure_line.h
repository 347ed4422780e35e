// SPDX-License-Identifier: MIT
// Inside the layer: the one line a program ends with before or instead of
// its window (a refused setting, no display) goes to standard error and,
// through the hook a display backend registers, where a user started
// without a terminal sees it (the window backend's message box).
#pragma once

#include <string>

namespace pc::detail {

using FailureShower = void (*)(const std::string& line);

// Registered before the settings are read; null: standard error alone.
void SetFailureShower(FailureShower shower);
// Shows the line, already written to standard error, through the hook.
void ShowFailureLine(const std::string& line);

}  // namespace pc::detail
