// SPDX-License-Identifier: MIT
// Inside the layer: the window backend kept in a module of its own
// (pc_window.so), opened only when a window is asked for, so that a run
// without one never loads SDL and the libraries behind it.
#pragma once

#include <string>

#include "pc/backend.h"

namespace pc::detail {

// The window backend's table as Start lists it; its Open opens the module.
// Where the module cannot be opened, one line on standard error says why,
// the adapter counts as absent and `absent`'s entries run the machine.
const Backend& WindowModuleBackend(const Backend& absent);

// The message box of a program that fails before its window (the window
// backend's ShowFailureBox), from the module, which is opened only where the
// box can be seen (no terminal, a display, PCHOST_VIDEO unset or window).
void ShowFailureThroughModule(const std::string& line);

}  // namespace pc::detail
