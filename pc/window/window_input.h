// SPDX-License-Identifier: MIT
// The window's events as the PC sees them: key presses and releases through
// the key table (with the PC's own repeat), the gamepads, Alt+Enter for full
// screen, F12 for a screenshot, the focus (its loss releases every held key;
// a key held when the window opens or gets it back gives nothing), and the
// close button.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace pc::window {

// Handles every pending window event; true when it held input for the program.
bool HandleWindowEvents(uint64_t now);
// Sends the repeat that is due at `now`, if any; true when one was held.
bool SendDueRepeat(uint64_t now);
// When the next repeat is due (UINT64_MAX: none).
uint64_t NextRepeatTime();
// Every key still held goes up (the window lost the keyboard or closed);
// true when there was one.
bool ReleaseHeldKeys();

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
