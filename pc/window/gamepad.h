// SPDX-License-Identifier: MIT
// Gamepads through SDL's game-controller interface: each control the
// program named (StartOptions::gamepad) holds its PC key while it is held,
// as a key is held; pads plugged in while the program runs are taken up.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace pc::window {

// Opens the game-controller subsystem and the pads already there (once).
void GamepadsStart();
void GamepadsStop();
// True while a pad is open: its input is not signalled on the window's
// connection, so a wait must look at it now and then.
bool GamepadsConnected();

// A controller event: a pad came or went, or a control moved. While `left`
// (the window is left, or there is none) a pressed control does nothing
// until it is released. True when input reached the machine.
bool HandleGamepadEvent(const SDL_Event& event, uint64_t now, bool left);
// The window was left: every control still held gives nothing more, its
// release included (the keys it held were released already).
void ForgetHeldControls();

}  // namespace pc::window
