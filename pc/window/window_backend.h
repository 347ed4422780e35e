// SPDX-License-Identifier: MIT
// The window backend: the PC on the desktop, in an SDL window with the
// keyboard, the gamepads, the terminal and the audio device.
#pragma once

#include <string>

#include "pc/backend.h"

namespace pc::detail {

const Backend& WindowBackend();

// The failure line (failure_line.h) in SDL's message box as well, for a
// program started without a terminal where a display is and no other
// backend was asked for; returns when the box is dismissed.
void ShowFailureBox(const std::string& line);

}  // namespace pc::detail
