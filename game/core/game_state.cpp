// SPDX-License-Identifier: MIT
// The one game record, the top score beside it, and the board's walls.
#include "game/core/game_state.h"

namespace vorblix::core {

GameState Game{};
int32_t TopScore = 0;

void SetWellGeometry(GameState& state) {
  state.Columns = 7;
  state.Rows = 12;
  state.WellLeft = 16;
  state.WellTop = 14;
}

// Needs the geometry set first. With 7 columns and 12 rows the walls fill columns 0 and 8 and the
// floor is row 13, the array's last; row 0 stays open for the entering block.
void ClearBoard(GameState& state) {
  for (auto& row : state.Cells) {
    for (auto& cell : row) cell = kEmpty;
  }
  for (int row = 0; row <= state.Rows; ++row) {
    state.Cells[row][0] = kWall;
    state.Cells[row][state.Columns + 1] = kWall;
  }
  for (int column = 0; column <= state.Columns + 1; ++column) {
    state.Cells[state.Rows + 1][column] = kWall;
  }
}

// Cells count from 1, hence the subtraction: column 4, row 1 gives (70, 14).
void CellToPixel(const GameState& state, int16_t column, int16_t row, int16_t* x, int16_t* y) {
  *x = static_cast<int16_t>(column * kCellWidth + state.WellLeft - kCellWidth);
  *y = static_cast<int16_t>(row * kCellHeight + state.WellTop - kCellHeight);
}

}  // namespace vorblix::core
