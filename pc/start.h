// SPDX-License-Identifier: MIT
// Starting the PC the programs run on: Start reads the settings, refuses bad
// ones before anything runs, and powers the machine on with the backend that
// PCHOST_VIDEO names, from the table of those this build links.
#pragma once

#include <span>

namespace pc {

// The PC keys that a gamepad's controls press, by their key-script names
// ("Space", "Esc", "Left", ...); nullptr: the control does nothing. A
// control holds its key as long as it is held, as a key is held.
struct GamepadKeys {
  const char* a = nullptr;
  const char* b = nullptr;
  const char* back = nullptr;
  const char* start = nullptr;
  const char* left = nullptr;   // the D-pad's left, and the left stick pushed left
  const char* right = nullptr;  // the D-pad's right, and the left stick pushed right
};

struct StartOptions {
  // The window's title, saying what runs; also the program's section,
  // [title], in the settings file.
  const char* title = "";
  bool fullscreen = false;  // the window backend's default (PCHOST_FULLSCREEN overrides)
  GamepadKeys gamepad = {};
};

// Reads the PCHOST_* settings (and the settings file) and starts the chosen
// backend. A bad setting or key script ends the process with one line on
// standard error and exit code 125.
void Start(int argc, char** argv, const StartOptions& options = {});

}  // namespace pc

// Inside the layer: the table's backends as the settings check PCHOST_VIDEO
// against them, in the table's order (the first is the default).
namespace pc::detail {

struct VideoChoice;
std::span<const VideoChoice> VideoChoices();

}  // namespace pc::detail
