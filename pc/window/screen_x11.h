// SPDX-License-Identifier: MIT
// What the screen needs to know of an X server that SDL does not say: who
// makes a window full screen, whether OpenGL there can be anything but
// software, and a way to live through the X errors of a GL driver that
// fails (Xlib's own answer to an error is to end the process).
#pragma once

#include <SDL.h>

namespace pc::window {

struct X11Desktop {
  bool x11 = false;  // SDL draws on an X server; the rest is known only then
  // A window manager that answers the request for full screen
  // (_NET_WM_STATE_FULLSCREEN); without one the window places itself.
  bool wm_full_screen = false;
  // The server offers direct rendering (DRI2, DRI3, or NVIDIA's own); without
  // it every GL context on it draws in software or through the X protocol.
  bool gl_may_be_fast = false;
};

// Asks the server of SDL's video driver (a short connection of its own).
X11Desktop DescribeX11Desktop();

// Gives `window` a black background, which the X server paints by itself
// wherever the window shows and nothing was drawn; false off X.
bool PaintBlackBehind(SDL_Window* window);

// Asks the window manager to make `window` full screen, or to end that: the
// window state of the window-manager hints, as a property while the window
// is not shown yet, as a message to the root once it is (as SDL does, but
// without waiting for the answer).
struct FullScreenAsk {
  bool full_screen = false;  // to full screen; false: back to a window
  bool shown = false;        // the window is shown already
};
void AskFullScreen(SDL_Window* window, FullScreenAsk ask);

// Between these two, X errors are counted instead of ending the program;
// the second first waits for the server's answers to all that was sent on
// `window`'s connection, and returns the count.
void TrapX11Errors(SDL_Window* window);
int UntrapX11Errors();

}  // namespace pc::window
