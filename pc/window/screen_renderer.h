// SPDX-License-Identifier: MIT
// The renderer path of the screen: the picture in a streaming texture,
// enlarged by whole factors into a second texture, and stretched smoothly
// to the 4:3 rectangle of the window by the GPU.
#pragma once

#include <SDL.h>

#include "pc/window/screen_painter.h"

namespace pc::window {

// Draws with `renderer` from now on (it belongs to the painter, which
// destroys it when the window goes).
const ScreenPainter* StartRenderer(SDL_Renderer* renderer);

}  // namespace pc::window
