// SPDX-License-Identifier: MIT
// The test program's private X server and what a user does to a window on
// it: one server for the whole test program, the window found by its
// title, the focus given, keys typed through xdotool (XTEST, like a real
// keyboard) and the title read back.
#pragma once

#include <string>
#include <vector>

#include "tests/support/processes.h"

namespace support {

// The display of the test program's X server (Xvfb), started at the first
// call; "" and the reason in *error where Xvfb or xdotool is missing.
const std::string& TestDisplay(std::string* error = nullptr);

// The environment of xdotool, xwd and the other clients of that server.
std::vector<std::string> DisplayEnvironment();

// Settings of a program in a window on that server: the window backend,
// sound to no device, and no leak report at exit (the X and GL libraries
// leave allocations behind, in modules already unloaded, so that no
// suppression can name them; a sanitizer build must still exit with the
// program's own code).
Environment WindowSettings();
// A child's environment with WindowSettings and then `extra`.
std::vector<std::string> WindowEnvironment(const Environment& extra = {});

// The visible window titled exactly `title`, "" after `timeout_ms`.
std::string FindWindow(const std::string& title, int timeout_ms = 20000);
// Gives `window` the focus; true once it has it.
bool Focus(const std::string& window);
// Focuses `window`, then runs `xdotool ARGS...`; true when both worked.
bool Keys(const std::string& window, const std::vector<std::string>& args);
// The window's title ("" when it cannot be read).
std::string TitleOf(const std::string& window);
// Waits up to `timeout_ms` for the window's title to be `title`.
bool TitleBecomes(const std::string& window, const std::string& title, int timeout_ms = 5000);

}  // namespace support
