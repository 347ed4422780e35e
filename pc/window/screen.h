// SPDX-License-Identifier: MIT
// The window that shows the display: opened at the first graphics picture,
// closed again in text mode, drawn from the machine's memory and palette
// only when they changed (or the window needs it).
#pragma once

#include <cstdint>

#include "pc/video.h"

namespace pc::window {

// Starts SDL's video. False when no display can be opened.
bool ScreenStart();
void ScreenStop();

// Shows `picture` (0 x 0: closes the window, unless it was made ahead).
void ScreenShow(const detail::Picture& picture);
// Makes, shows and clears the window ahead of the first picture, while the
// program waits anyway (for the retrace at which it sets its first mode):
// the picture then finds the window standing. Once, before any window;
// true when it made one now.
bool ScreenMakeAhead();
// Closes a window made ahead that no picture came to (the program waits for
// a key in text mode: the terminal is its keyboard).
void ScreenDropAhead();
// A window made ahead stands, no picture shown in it yet.
bool ScreenIsMadeAhead();
bool ScreenIsOpen();
// The window system's connection, to wait on for its events (-1: there is
// none to wait on; wait through SDL instead).
int ScreenEventDescriptor();
uint32_t ScreenWindowId();

// Draws the last picture again: the window was uncovered or resized.
void ScreenRedraw();
void ScreenToggleFullscreen();
// Whether the window is full screen (on X the backend's own, which SDL's
// window flags do not show).
bool ScreenIsFullscreen();

}  // namespace pc::window
