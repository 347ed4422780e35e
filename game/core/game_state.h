// SPDX-License-Identifier: MIT
// The one record of a game: well geometry, the board with its walls and
// entry row, the falling block, colours, level, score counters and the
// flags of the animation phases.
#pragma once

#include <cstdint>

namespace vorblix::core {

inline constexpr uint8_t kEmpty = 0;
inline constexpr uint8_t kWall = 255;
inline constexpr uint8_t kMarked = 128;
inline constexpr int kCellWidth = 18;
inline constexpr int kCellHeight = 14;

struct GameState {
  int16_t WellLeft;
  int16_t WellTop;
  int16_t Columns;
  int16_t Rows;
  int16_t BlockX;
  int16_t BlockY;
  int16_t StepX;
  int16_t StepY;
  int16_t NextColour;
  int16_t BlockColour;
  int16_t Level;
  uint8_t Cells[14][11];  // [row][column]
  bool BlockActive;
  bool Settling;
  int16_t FallOffset;
  int16_t VanishTimer;
  int32_t LevelCount;
  int32_t RemovedTotal;
  int32_t PendingScore;
  int32_t Score;
  int32_t ShownScore;
  int16_t Chain;
  int16_t Dropped;
  bool GameOver;
};

extern GameState Game;    // zero-filled at program start
extern int32_t TopScore;  // the table's best score, copied at every new game

// The well of every game: 7 columns and 12 rows, the top-left pixel of
// column 1, row 1 at (16, 14).
void SetWellGeometry(GameState& state);
void ClearBoard(GameState& state);
// Top-left pixel of cell (column, row).
void CellToPixel(const GameState& state, int16_t column, int16_t row, int16_t* x, int16_t* y);

}  // namespace vorblix::core
