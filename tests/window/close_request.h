// What a window manager's close button sends a window: WM_DELETE_WINDOW, as
// a client message through Xlib. Shared by the tests that close windows.
#pragma once

#include <string>

namespace window_test {

// False when the display cannot be opened or the window is gone.
bool RequestClose(const std::string& display, const std::string& window);

}  // namespace window_test
