// SPDX-License-Identifier: MIT
// How the screen starts: SDL's video, and how the picture is drawn: by an
// SDL renderer, or stretched by the backend straight into the window's
// surface where a renderer would draw on the processor anyway.
#pragma once

#include <SDL.h>

namespace pc::window {

// SDL's video subsystem, started without what only text input would use:
// the keys are physical keys, never text. False when it does not start.
bool StartVideo();

// A renderer for `window` that draws on the GPU, or null: where GL cannot be
// fast here (`gl_may_be_fast` false and SDL_RENDER_DRIVER not set), where the
// renderer made draws in software, or where none can be made (then one line
// on standard error says why).
SDL_Renderer* ChooseRenderer(SDL_Window* window, bool gl_may_be_fast);

}  // namespace pc::window
