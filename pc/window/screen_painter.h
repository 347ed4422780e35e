// SPDX-License-Identifier: MIT
// How a picture reaches the window, one of two ways behind one table: an
// SDL renderer (screen_renderer), or the backend's own stretch straight into
// the window's surface (screen_surface) where a renderer would draw on the
// processor anyway. The screen (screen.cpp) keeps the window; a painter
// keeps what it made for it, and the last picture it drew.
#pragma once

#include "pc/video.h"
#include "pc/window/layout.h"

namespace pc::window {

struct ScreenPainter {
  // A picture of a new size comes: what was made for the old one goes.
  // False when the picture cannot be shown at that size.
  bool (*Resize)(Size picture);
  // Shows the picture where it differs from the one drawn before (all of it
  // when `whole`, or when the palette changed); false when nothing was
  // drawn.
  bool (*Show)(const detail::Picture& picture, bool whole);
  // Draws the last picture again (the window was uncovered or resized);
  // true when that drew all of it, so that nothing is left to draw.
  bool (*Redraw)();
  // The window is on the screen.
  void (*Shown)();
  // Returns once the painter's own threads are done with the window's
  // pixels: the window is about to change its size or its mode.
  void (*Settle)();
  // Lets go of all it made for the window, before the window goes.
  void (*Drop)();
};

}  // namespace pc::window
