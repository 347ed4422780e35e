// SPDX-License-Identifier: MIT
// One frame of the falling block. The block is not part of the board while
// it falls: it is erased and redrawn each frame and written into Cells only
// when it comes to rest.
#include "game/core/falling_block.h"

#include "game/core/random.h"
#include "game/graphics/block.h"
#include "game/graphics/vga.h"
#include "game/input/keyboard.h"
#include "pc/speaker.h"

namespace vorblix::core {

namespace {

constexpr int kMaxColours = 40;

// Walls are nonzero as well, so the border laid by ClearBoard stops the block just as a resting
// block does.
bool Occupied(const GameState& state, int row, int column) {
  return state.Cells[row][column] != kEmpty;
}

}  // namespace

// The colour shown as next moves into the block and a new one is drawn, so a new game calls this
// twice to fill both.
void NewBlock(GameState& state) {
  // Level 1 with 7 columns gives 7 colours; each level adds one until the cap of 40 is reached at
  // level 34.
  int n = state.Columns + state.Level - 1;
  if (n > kMaxColours) n = kMaxColours;
  state.BlockColour = state.NextColour;
  state.NextColour = static_cast<int16_t>(RandomBelow(static_cast<uint16_t>(n)) + 1);
  graphics::DrawBlock(227, 162, state.NextColour);
  // A BlockX of -1 asks for the middle column: 7 / 2 * 18 + 16 = 70, which is column 4. Otherwise
  // the new block starts above where the last one came to rest.
  if (state.BlockX == -1) {
    state.BlockX = static_cast<int16_t>((state.Columns / 2) * kCellWidth + state.WellLeft);
    state.Dropped = 0;
  }
  state.BlockY = static_cast<int16_t>(state.WellTop - kCellHeight);
  state.StepX = 0;
  state.StepY = 1;
  // MoveBlock returns at once while this is false.
  state.BlockActive = false;
  state.Settling = false;
  state.VanishTimer = 0;
  state.FallOffset = 0;
}

void MoveBlock(GameState& state) {
  if (!state.BlockActive) return;
  const bool left = input::LeftPressed();
  const bool right = input::RightPressed();
  const uint8_t scan = input::LastScan;
  const bool drop = scan == input::kScanSpace || scan == input::kScanEnter;

  // Erasing must come before BlockX and BlockY change, or the old image would stay on the screen.
  graphics::FillRect(state.BlockX, state.BlockY, kCellWidth, kCellHeight, 0);
  if (drop) {
    // Clearing the scan code makes one key press drop one block.
    input::LastScan = 0;
    // Rounding up the screen to a row edge, such as 33 to 28, lets steps of 14 meet the rows
    // exactly.
    state.BlockY = static_cast<int16_t>((state.BlockY / kCellHeight) * kCellHeight);
    state.StepY = kCellHeight;
    state.Dropped = 1;
  }
  // A slide ends at a column edge, so a released key still lets the block finish its column.
  if ((state.BlockX - state.WellLeft) % kCellWidth == 0) state.StepX = 0;
  if (state.StepY > 0) {
    if (right && !left && state.StepX < 1) state.StepX = 1;
    if (left && !right && state.StepX > -1) state.StepX = -1;
  }
  if (state.StepY == 0) state.StepY = 1;

  const int x = state.BlockX - state.WellLeft;
  const int y = state.BlockY - state.WellTop;
  // The added constants turn pixels into the rows and columns touched by the block's first and
  // last pixel. With y = 19 it spans rows 33 / 14 = 2 and 46 / 14 = 3.
  const int top_row = (y + 14) / 14;
  const int bottom_row = (y + 27) / 14;
  const int below_row = (y + state.StepY + 27) / 14;
  const int left_col = (x + 18) / 18;
  const int right_col = (x + 35) / 18;
  const int new_left_col = (x + state.StepX + 18) / 18;
  const int new_right_col = (x + state.StepX + 35) / 18;

  const bool landing =
      Occupied(state, below_row, left_col) || Occupied(state, below_row, right_col);
  const bool diagonal =
      Occupied(state, below_row, new_left_col) || Occupied(state, below_row, new_right_col);
  const bool left_blocked =
      Occupied(state, top_row, new_left_col) || Occupied(state, bottom_row, new_left_col);
  const bool right_blocked =
      Occupied(state, top_row, new_right_col) || Occupied(state, bottom_row, new_right_col);

  // Moving down and sideways in one frame could cut into a cell diagonally below, so the fall wins
  // and the slide is dropped.
  if (!landing && diagonal) state.StepX = 0;
  if (state.StepX < 0 && left_blocked) state.StepX = 0;
  if (state.StepX > 0 && right_blocked) state.StepX = 0;
  if (landing) state.StepY = 0;

  state.BlockX = static_cast<int16_t>(state.BlockX + state.StepX);
  state.BlockY = static_cast<int16_t>(state.BlockY + state.StepY);
  graphics::DrawBlock(state.BlockX, state.BlockY, state.BlockColour);

  // A block that lands in mid-slide keeps sliding until it fits one column, then rests there or
  // falls on if the cell below is empty.
  if (state.StepX == 0 && state.StepY == 0 && left_col == right_col &&
      Occupied(state, bottom_row + 1, left_col)) {
    state.Cells[bottom_row][left_col] = static_cast<uint8_t>(state.BlockColour);
    // Row 0 lies above the well's first row, so a block resting there ends the game and no new one
    // is made.
    state.GameOver = bottom_row <= 0;
    pc::ToneOn(55);
    if (!state.GameOver) NewBlock(state);
  }
}

}  // namespace vorblix::core
