// SPDX-License-Identifier: MIT
// The screen after every game: the "New high score!" panel with its name
// entry when the score qualifies, then the table, then the question whether
// to play again.
#pragma once

#include "game/core/game_state.h"

namespace vorblix::scores {

// The name entry when the score qualifies, then the table; sets
// core::QuitRequested from the key pressed there.
void ShowHighScores(const core::GameState& state);

}  // namespace vorblix::scores
