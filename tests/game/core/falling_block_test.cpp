// SPDX-License-Identifier: MIT
// The falling block's edge cases: where a block starts, walls, reversal,
// the drop's rounding, landing between columns and the end of a game in the
// entry row.
#include <gtest/gtest.h>

#include "game/core/falling_block.h"
#include "game/input/keyboard.h"
#include "tests/game/core/test_board.h"

namespace vorblix::core {
namespace {

// Drives NewBlock and MoveBlock through the globals they share: Game for the board and the block,
// input::KeyDown and input::LastScan for the keys. Columns are 18 pixels apart from x = 16 and
// rows 14 pixels high from y = 0, so (70, 154) is column 4, row 11.
class FallingBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::SetUpWell(Game);
    SetKeys(false, false);
    // SetUpWell resets only Game; a scan code left by an earlier test would drop this test's
    // block.
    input::LastScan = 0;
  }
  void TearDown() override { SetKeys(false, false); }
  static void SetKeys(bool left, bool right) {
    input::KeyDown[1] = left;
    input::KeyDown[2] = right;
  }
  // A block of colour 3 at (x, y), active, with the given motion.
  static void PlaceBlock(int16_t x, int16_t y, int16_t step_x, int16_t step_y) {
    Game.BlockX = x;
    Game.BlockY = y;
    Game.StepX = step_x;
    Game.StepY = step_y;
    Game.BlockColour = 3;
    Game.BlockActive = true;
  }
};

TEST_F(FallingBlock, FirstBlockStartsAboveTheMiddleColumn) {
  Game.NextColour = 3;
  // With -1 there is no earlier column to start above, so the middle one is used: 16 + 3 x 18 =
  // 70.
  Game.BlockX = -1;
  Game.Dropped = 1;
  NewBlock(Game);
  EXPECT_EQ(Game.BlockX, 70);
  EXPECT_EQ(Game.BlockY, 0);
  EXPECT_EQ(Game.BlockColour, 3);
  EXPECT_GE(Game.NextColour, 1);
  EXPECT_LE(Game.NextColour, 7);
  EXPECT_EQ(Game.StepY, 1);
  EXPECT_EQ(Game.Dropped, 0);
  EXPECT_FALSE(Game.BlockActive);
}

TEST_F(FallingBlock, WallsStopSidewaysMotion) {
  PlaceBlock(16, 14, 0, 1);
  SetKeys(true, false);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 16);
  EXPECT_EQ(Game.BlockY, 15);
  // 124 is column 7, the last: 16 + 6 x 18.
  PlaceBlock(124, 14, 0, 1);
  SetKeys(false, true);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 124);
}

TEST_F(FallingBlock, RightReversesALeftwardMoveAtOnceAndBothKeysChangeNothing) {
  PlaceBlock(60, 14, -1, 1);
  SetKeys(false, true);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 61);
  PlaceBlock(60, 14, -1, 1);
  SetKeys(true, true);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 59);
}

TEST_F(FallingBlock, DropIsComputedFromTheRowTop) {
  PlaceBlock(70, 20, 0, 1);
  input::LastScan = input::kScanSpace;
  MoveBlock(Game);
  // y = 20 lies in row 1, whose top is 14, so the drop lands on 14 + 14 = 28 and not on 20 + 14 =
  // 34. Later frames then stay on row tops.
  EXPECT_EQ(Game.BlockY, 28);
  EXPECT_EQ(Game.StepY, 14);
  EXPECT_EQ(Game.Dropped, 1);
  EXPECT_EQ(input::LastScan, 0);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockY, 42);
}

TEST_F(FallingBlock, ABlockLandingBetweenColumnsSlidesOnToTheNextColumnAndRests) {
  Game.Cells[12][4] = 2;
  Game.Cells[12][5] = 2;
  PlaceBlock(75, 154, 1, 1);  // row 11, between columns 4 and 5
  // 13 steps of one pixel lead from 75 to 88, column 5. The block overlaps both columns on the way
  // and both are filled below, so y stays at 154; the next call stores it in the board.
  for (int frame = 0; frame < 13; ++frame) MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 88);
  EXPECT_EQ(Game.BlockY, 154);
  EXPECT_TRUE(Game.BlockActive);
  MoveBlock(Game);
  EXPECT_EQ(Game.Cells[11][5], 3);
  EXPECT_FALSE(Game.BlockActive) << "the next block waits for the board";
  EXPECT_EQ(Game.BlockX, 88) << "the next block starts above the same column";
  EXPECT_EQ(Game.BlockY, 0);
}

TEST_F(FallingBlock, ABlockThatCannotLeaveTheEntryRowEndsTheGame) {
  Game.Cells[1][4] = 2;
  PlaceBlock(70, 0, 0, 1);
  MoveBlock(Game);
  EXPECT_TRUE(Game.GameOver);
  EXPECT_EQ(Game.Cells[0][4], 3);
}

TEST_F(FallingBlock, HoldingLeftInTheEntryRowSlidesToAFreeColumn) {
  Game.Cells[1][4] = 2;
  PlaceBlock(70, 0, 0, 1);
  SetKeys(true, false);
  // 18 steps take the block exactly one column left, from 70 to 52. Sliding keeps it from coming
  // to rest, which would end the game here in the first frame.
  for (int frame = 0; frame < 18; ++frame) MoveBlock(Game);
  EXPECT_EQ(Game.BlockX, 52);
  EXPECT_EQ(Game.BlockY, 0);
  SetKeys(false, false);
  MoveBlock(Game);
  EXPECT_EQ(Game.BlockY, 1);
  EXPECT_FALSE(Game.GameOver);
}

}  // namespace
}  // namespace vorblix::core
