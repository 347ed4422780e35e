// SPDX-License-Identifier: MIT
// The window backend's module's one entry: its table, found by name by
// pc/window_module.cpp when the program first asks for a window. The module
// calls the machine inside the program, so it serves only a program of its
// own build.
#include <cstring>

#include "pc/window/window_backend.h"

extern "C" __attribute__((visibility("default"))) const pc::detail::Backend* PcWindowBackend(
    const char* build) {
  return std::strcmp(build, PC_BUILD_ID) == 0 ? &pc::detail::WindowBackend() : nullptr;
}
