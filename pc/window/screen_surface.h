// SPDX-License-Identifier: MIT
// The surface path of the screen: the backend's own smooth stretch of the
// picture into the window's surface, sending the display only what changed.
#pragma once

#include <SDL.h>

#include "pc/window/screen_painter.h"

namespace pc::window {

// Draws into `window`'s surface from now on; null where the window has no
// 32-bit surface to draw into.
const ScreenPainter* StartSurface(SDL_Window* window);

}  // namespace pc::window
