// SPDX-License-Identifier: MIT
// A small fixture for board tests: a 7 x 12 well drawn as rows of digits
// standing on the floor ('.' empty, '1'..'9' a colour), set up as the main
// program sets up a game.
#pragma once

#include <string_view>
#include <vector>

#include "game/core/game_state.h"

namespace vorblix::core::testing {

inline void SetUpWell(GameState& state) {
  state = GameState{};
  SetWellGeometry(state);
  state.Level = 1;
  ClearBoard(state);
}

// The last string is row 12 (on the floor), the one before it row 11, ...
inline void PlaceRows(GameState& state, const std::vector<std::string_view>& rows) {
  int row = state.Rows - static_cast<int>(rows.size()) + 1;
  for (std::string_view text : rows) {
    for (size_t i = 0; i < text.size() && i < 7; ++i) {
      state.Cells[row][i + 1] = text[i] == '.' ? 0 : static_cast<uint8_t>(text[i] - '0');
    }
    ++row;
  }
}

}  // namespace vorblix::core::testing
