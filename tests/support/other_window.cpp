// SPDX-License-Identifier: MIT
#include "tests/support/other_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "tests/support/x_display.h"

namespace support {

// Owns one X connection and the small window made on it. Open stores the connection before
// anything can time out, so the destructor closes it in either case, and closing it also destroys
// the window.
OtherWindow::~OtherWindow() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

bool OtherWindow::Open() {
  Display* x = XOpenDisplay(TestDisplay().c_str());
  if (x == nullptr) return false;
  display_ = x;
  const int screen = DefaultScreen(x);
  window_ = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, 60, 60, 0, BlackPixel(x, screen),
                                WhitePixel(x, screen));
  XStoreName(x, window_, "focus-taker");
  // Asked for before mapping, since the server would not send a MapNotify for a window mapped
  // earlier and the loop would run its full ten seconds.
  XSelectInput(x, window_, StructureNotifyMask);
  XMapWindow(x, window_);
  XFlush(x);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  XEvent event;
  while (std::chrono::steady_clock::now() < end) {
    if (XCheckTypedWindowEvent(x, window_, MapNotify, &event)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string OtherWindow::id() const {
  return window_ != 0 ? std::to_string(window_) : "";
}

}  // namespace support
