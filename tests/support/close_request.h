// SPDX-License-Identifier: MIT
// What a window manager's close button sends a window: WM_DELETE_WINDOW, as
// a client message through Xlib.
#pragma once

#include <string>

namespace support {

// Sends it to `window` (an id as xdotool writes it) on the test program's X
// server; false when the display cannot be opened or the window is gone.
bool RequestClose(const std::string& window);

}  // namespace support
