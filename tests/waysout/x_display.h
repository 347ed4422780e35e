// The window runs' X server and what a user does to a window on it: one
// private server for the test program, the window found by its title, keys
// typed into it, and the close button.
#pragma once

#include <string>
#include <vector>

#include "tests/window/processes.h"

namespace waysout_test {

// The display of the test program's X server, started at the first call;
// "" and the reason in *error where Xvfb cannot start.
std::string TestDisplay(std::string* error);

// Settings of a program in a window on `display`: the window backend, sound
// to no device, and no leak report at exit (the X and GL libraries leave
// allocations behind that are not the program's).
window_test::Environment WindowSettings(const std::string& display);

// The visible window titled exactly `title`, "" after `timeout_ms`.
std::string FindWindow(const std::string& display, const std::string& title, int timeout_ms);

// Focuses `window` and types `keys` (xdotool key names).
bool SendKeys(const std::string& display, const std::string& window,
              const std::vector<std::string>& keys);

// What a window manager's close button sends: WM_DELETE_WINDOW.
bool RequestClose(const std::string& display, const std::string& window);

}  // namespace waysout_test
