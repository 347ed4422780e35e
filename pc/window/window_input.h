// SPDX-License-Identifier: MIT
// The window's events translated for the PC: SDL's key presses and releases
// and the gamepads' controls go to the real-time input (real_time_input.h:
// the key table, the PC's own repeat, Alt+Enter, the keys held from before),
// F12 takes a screenshot, the focus's loss releases every held key, and the
// window tells which keys were held before it had the focus, whether it is
// left (no focus, minimised) and when its close button was pressed.
#pragma once

#include <cstdint>

#include "pc/keys.h"
#include "pc/real_time_input.h"

namespace pc::window {

// Handles every pending window event; true when it held input for the program.
bool HandleWindowEvents(uint64_t now);
// The keys as the PC sees them (real_time_input.h): for the due repeats.
detail::HeldKeys* WindowKeys();
// Every key still held goes up (the window lost the keyboard or closed) and
// the gamepads forget their controls; true when there was one.
bool ReleaseWindowKeys();

// A gamepad control that stands for `key` went down or up; the key is down
// while the keyboard or any control holds it. True when the program gets it.
bool PadKey(detail::Key key, bool down, uint64_t now);

// The window has lost the focus (and not had it back) or is minimised.
bool WindowLeft();

// What the player changed of the window, for the settings file: the full
// screen state after the last Alt+Enter, and the scale nearest to the size
// the window was last given in a window (0: never resized).
struct WindowChoices {
  bool fullscreen_toggled = false;
  bool fullscreen = false;
  int scale = 0;
  int opening_scale = 0;  // the scale the window opened at (0: in full screen)
};
const WindowChoices& GetWindowChoices();

}  // namespace pc::window
