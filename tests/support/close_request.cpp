// SPDX-License-Identifier: MIT
#include "tests/support/close_request.h"

#include <X11/Xlib.h>

#include "tests/support/x_display.h"

namespace support {
namespace {

// Xlib's own handler ends the process on any error; a window that went away
// meanwhile is a failed request here, not the end of the test program.
bool x_failed = false;
int NoteXError(Display*, XErrorEvent*) {
  x_failed = true;
  return 0;
}

}  // namespace

bool RequestClose(const std::string& window) {
  XSetErrorHandler(NoteXError);
  x_failed = false;
  Display* x = XOpenDisplay(TestDisplay().c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
  XSync(x, False);
  XCloseDisplay(x);
  return sent && !x_failed;
}

}  // namespace support
