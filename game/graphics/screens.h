// SPDX-License-Identifier: MIT
// Everything on the game screen that is not the moving play: the well's
// brick frame, the title and score panels, the instructions, the pause and
// the vertical GAME OVER letters.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/core/game_state.h"

namespace vorblix::graphics {

// The two lines under the title, each centred on the panels' middle.
inline constexpr std::string_view kCreditLine1 = "Line up the colours";
inline constexpr std::string_view kCreditLine2 = "and watch them go";

// Pen x that centres a text on x = 236, the middle of the side panels.
int16_t PanelCentre(std::string_view s);

void DrawWellBrick(const core::GameState& state, int16_t column, int16_t row, bool corner);
void DrawWellFrame(const core::GameState& state);
void DrawSidePanels();
void UpdateScore(core::GameState& state, bool top);
void ShowInstructions();
void PauseGame();
void ShowGameOver();

}  // namespace vorblix::graphics
