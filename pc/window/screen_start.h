// How the picture is drawn: by an SDL renderer, or stretched by the backend
// straight into the window's surface where a renderer would draw on the
// processor anyway or cannot be made.
#pragma once

#include <SDL.h>

namespace pc::window {

// A renderer for `window` that draws on the GPU, or null: where the renderer
// made draws in software, or where none can be made (then one line on
// standard error says why).
SDL_Renderer* ChooseRenderer(SDL_Window* window);

}  // namespace pc::window
