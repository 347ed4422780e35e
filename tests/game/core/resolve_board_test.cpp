// SPDX-License-Identifier: MIT
// Matching, cascades and scoring, board by board: each case is a well drawn
// as it stands when a block has just come to rest, run frame by frame until
// the board is at rest again.
#include <gtest/gtest.h>

#include "game/core/resolve_board.h"
#include "tests/game/core/test_board.h"

namespace vorblix::core {
namespace {

struct ScoringCase {
  const char* name;
  std::vector<std::string_view> rows;
  int16_t dropped;
  int32_t level_count_before;
  int32_t points;  // PendingScore once the board is at rest
  int16_t level;
  int32_t level_count;
};

// Runs ResolveBoard as the game loop does until the board is at rest.
int RunToRest(GameState& state) {
  int frames = 0;
  while (!state.BlockActive && frames < 2000) {
    ResolveBoard(state);
    ++frames;
  }
  return frames;
}

TEST(ResolveBoard, ScoringTable) {
  const ScoringCase cases[] = {
      {"three in a row", {"111...."}, 0, 0, 100, 1, 3},
      {"four in a row, overlapping windows", {"1111..."}, 0, 0, 200, 1, 4},
      {"cross of two lines sharing a block", {"1......", "1......", "111...."}, 0, 0, 300, 1, 5},
      {"diagonal line", {"..1....", ".12....", "122...."}, 0, 0, 100, 1, 3},
      {"three with the block dropped", {"111...."}, 1, 0, 200, 1, 3},
      // The 2 above the line slides into the row of 2s: 100, then 100 x 2.
      {"chain of two scans", {"..2....", "11122.."}, 0, 0, 300, 1, 6},
      {"chain of two scans, dropped", {"..2....", "11122.."}, 1, 0, 600, 1, 6},
      // (count - 2) once per scan: 6 blocks in one scan score 4 x 100.
      {"two lines in one scan", {"111.222"}, 0, 0, 400, 1, 6},
      // The level rises at the second block and the scan scores with level 2.
      {"level-up mid-scan", {"111...."}, 0, 103, 200, 2, 1},
      // The line of 1s in column 7 marks (6,10) to its left; (6,9) above that
      // joins only in the next frame's scan, alone, so it scores nothing but
      // still counts towards the level.
      {"spread winding left and up", {".....1.", ".....11", ".....21", ".....31"}, 0, 0, 200, 1, 5},
      {"a line against the right wall", {"....111"}, 0, 0, 100, 1, 3},
      {"no line: other colours and gaps do not join", {"1211.11"}, 0, 0, 0, 1, 0},
  };
  for (const ScoringCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SetUpWell(Game);
    testing::PlaceRows(Game, c.rows);
    Game.Dropped = c.dropped;
    Game.LevelCount = c.level_count_before;
    ASSERT_LT(RunToRest(Game), 2000);
    EXPECT_EQ(Game.PendingScore, c.points);
    EXPECT_EQ(Game.Level, c.level);
    EXPECT_EQ(Game.LevelCount, c.level_count);
    EXPECT_EQ(Game.Chain, 0);
    EXPECT_EQ(Game.Dropped, 0);
  }
}

TEST(ResolveBoard, LaterScanOfOneBlockScoresNothing) {
  testing::SetUpWell(Game);
  testing::PlaceRows(Game, {".....1.", ".....11", ".....21", ".....31"});
  ResolveBoard(Game);  // the line and its left neighbour
  EXPECT_EQ(Game.PendingScore, 200);
  EXPECT_EQ(Game.LevelCount, 4);
  EXPECT_EQ(Game.Cells[9][6], 1) << "the block above the left neighbour waits a frame";
  ResolveBoard(Game);
  EXPECT_EQ(Game.Cells[9][6], 1 + kMarked);
  EXPECT_EQ(Game.LevelCount, 5);
  EXPECT_EQ(Game.PendingScore, 200);
}

TEST(ResolveBoard, VanishingTakesThirtyOneFramesThenTheBlocksAboveSlide) {
  testing::SetUpWell(Game);
  testing::PlaceRows(Game, {"4......", "111...."});
  for (int frame = 0; frame < 30; ++frame) ResolveBoard(Game);
  EXPECT_EQ(Game.Cells[12][1], 1 + kMarked) << "still fading after 30 frames";
  ResolveBoard(Game);  // VanishTimer 30: erased
  EXPECT_EQ(Game.Cells[12][1], 0);
  EXPECT_EQ(Game.Cells[11][1], 4);
  for (int frame = 0; frame < 15; ++frame) ResolveBoard(Game);  // 14 pixels, then one row
  EXPECT_TRUE(Game.Settling);
  EXPECT_EQ(Game.Cells[12][1], 4);
  EXPECT_EQ(Game.Cells[11][1], 0);
  ResolveBoard(Game);  // nothing moves any more
  EXPECT_FALSE(Game.Settling);
  EXPECT_FALSE(Game.BlockActive);
  ResolveBoard(Game);  // scans again and finds the board at rest
  EXPECT_TRUE(Game.BlockActive);
}

TEST(ResolveBoard, ChainStopsDoublingAt16384) {
  struct Case {
    int16_t before, after;
  };
  const Case cases[] = {{4096, 8192}, {8192, 16384}, {16384, 16384}};
  for (const Case& c : cases) {
    testing::SetUpWell(Game);
    testing::PlaceRows(Game, {"111...."});
    Game.Chain = c.before;
    ResolveBoard(Game);
    EXPECT_EQ(Game.Chain, c.after);
    EXPECT_EQ(Game.PendingScore, 100 * c.after);
  }
}

TEST(ResolveBoard, PointsStopAtTheLargestScore) {
  testing::SetUpWell(Game);
  testing::PlaceRows(Game, {"111...."});
  Game.Chain = 16384;
  Game.Level = 2000;
  Game.Score = 2147483000;
  ResolveBoard(Game);
  EXPECT_EQ(Game.PendingScore, 647);
}

}  // namespace
}  // namespace vorblix::core
