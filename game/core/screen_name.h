// SPDX-License-Identifier: MIT
// Which screen the game is showing, for the state written beside snapshots.
#pragma once

#include <string_view>

namespace vorblix::core {

enum class Screen { kStartUp, kInstructions, kPlaying, kPaused, kGameOver, kHighScores };

extern Screen CurrentScreen;

// "instructions", "playing", "paused", "gameover", "entry" or "table" (the
// high-score screen tells its two panels apart by the table's frame).
std::string_view ScreenName();

}  // namespace vorblix::core
