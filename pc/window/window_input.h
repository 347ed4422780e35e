// The window's events as the PC sees them: key presses and releases through
// the key table (with the PC's own repeat), the gamepads, Alt+Enter for full
// screen, F12 for a screenshot, the focus (its loss releases every held key;
// a key held when the window opens or gets it back gives nothing), and the
// close button.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc::window {

// Handles every pending window event; true when input reached the machine.
bool HandleWindowEvents(uint64_t now);
// Sends the repeat that is due at `now`, if any; true when one was sent.
bool SendDueRepeat(uint64_t now);
// When the next repeat is due (UINT64_MAX: none).
uint64_t NextRepeatTime();
// Every key still held goes up (the window lost the keyboard or closed);
// true when there was one.
bool ReleaseHeldKeys();

// A gamepad control that stands for `key` went down or up; the key is down
// while the keyboard or any control holds it. True when the machine saw it.
bool PadKey(detail::Key key, bool down, uint64_t now);

// The window has lost the focus (and not had it back) or is minimised.
bool WindowLeft();

}  // namespace pc::window
