// SPDX-License-Identifier: MIT
// The screen the game is on, kept by the screens as they open and close.
#include "game/core/screen_name.h"

#include "game/graphics/vga.h"
#include "pc/video.h"

namespace vorblix::core {

Screen CurrentScreen = Screen::kStartUp;

std::string_view ScreenName() {
  if (pc::GetVideoMode() != pc::kVgaMode) return "text";
  switch (CurrentScreen) {
    case Screen::kStartUp:
      return "startup";
    case Screen::kInstructions:
      return "instructions";
    case Screen::kPlaying:
      return "playing";
    case Screen::kPaused:
      return "paused";
    case Screen::kGameOver:
      return "gameover";
    case Screen::kHighScores:
      // The table's brick frame starts at (7, 7); the entry panel leaves
      // that pixel black.
      return graphics::GetPixel(7, 7) != 0 ? "table" : "entry";
  }
  return "startup";
}

}  // namespace vorblix::core
