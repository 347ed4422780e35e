// SPDX-License-Identifier: MIT
// Matching, cascades and scoring: one frame of finding lines of three or
// more, letting touching blocks of the colour join them, fading, erasing and
// sliding the blocks above down, until the board is at rest again.
#pragma once

#include <cstdint>

#include "game/core/game_state.h"

namespace vorblix::core {

// Chain doubles with every scoring scan of a cascade; from here on it stays,
// so that it never leaves its 16 bits.
inline constexpr int16_t kChainLimit = 16384;

bool SameColour(const GameState& state, int c1, int r1, int c2, int r2);
void MarkCell(GameState& state, int c, int r);
void ResolveBoard(GameState& state);

}  // namespace vorblix::core
