// SPDX-License-Identifier: MIT
// The window's pixels in memory shared with the X server (MIT-SHM), in place
// of SDL's window surface on X: the same, except that pixels can be handed
// to the server without waiting for it to take them. A new window's are
// handed over at once, black, so that the server's own first touch of the
// memory (some 3 ms for a large screen) happens while the program decodes.
#pragma once

#include <SDL.h>

namespace pc::window {

struct SharedSurface;

// A surface of `window`'s size in pixels; null where none can be had (not on
// X, no MIT-SHM, a server elsewhere, not 32-bit true colour): SDL's serves.
SharedSurface* MakeSharedSurface(SDL_Window* window);
// Its pixels, as an SDL surface that it owns.
SDL_Surface* SharedPixels(SharedSurface* shared);
// Hands `rect` to the server; with `wait`, returns once the server took it.
void SendShared(SharedSurface* shared, const SDL_Rect& rect, bool wait);
// Returns once the server took all it was handed (before pixels change).
void SettleShared(SharedSurface* shared);
void FreeShared(SharedSurface* shared);

}  // namespace pc::window
