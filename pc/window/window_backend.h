// SPDX-License-Identifier: MIT
// The window backend: the PC on the desktop, in an SDL window with the
// keyboard, the gamepads, the terminal and the audio device.
#pragma once

#include <string>

#include "pc/backend.h"
#include "pc/video.h"

namespace pc::detail {

const Backend& WindowBackend();

// The failure line (failure_line.h) in SDL's message box as well, for a
// program started without a terminal where a display is and no other
// backend was asked for; returns when the box is dismissed.
void ShowFailureBox(const std::string& line);

}  // namespace pc::detail

namespace pc::window {

// What the window shows of the program now: the text screen where the text
// mode is drawn in it, else the visible picture. The screenshot key's.
detail::Picture ShownPicture();

}  // namespace pc::window
