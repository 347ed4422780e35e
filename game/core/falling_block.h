// SPDX-License-Identifier: MIT
// The falling block: making the next one from the NEXT box and moving it one
// frame at a time, sideways a column at a time, down a pixel or a row.
#pragma once

#include "game/core/game_state.h"

namespace vorblix::core {

void NewBlock(GameState& state);
void MoveBlock(GameState& state);

}  // namespace vorblix::core
