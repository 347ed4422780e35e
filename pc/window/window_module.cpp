// SPDX-License-Identifier: MIT
// The window backend's module's entries: its table, found by name by
// pc/window_module.cpp when the program first asks for a window, and the
// message box of a program that fails before its window. The module calls
// the machine inside the program, so it serves only a program of its own
// build.
#include <cstring>
#include <string>

#include "pc/window/window_backend.h"

// The build whose program this module serves (pc/own_module.h).
extern "C" __attribute__((visibility("default"))) const char PcModuleBuild[] = PC_BUILD_ID;

extern "C" __attribute__((visibility("default"))) const pc::detail::Backend* PcWindowBackend(
    const char* build) {
  return std::strcmp(build, PC_BUILD_ID) == 0 ? &pc::detail::WindowBackend() : nullptr;
}

extern "C" __attribute__((visibility("default"))) bool PcWindowFailureBox(const char* build,
                                                                          const char* line) {
  if (std::strcmp(build, PC_BUILD_ID) != 0) return false;
  pc::detail::ShowFailureBox(line);
  return true;
}
