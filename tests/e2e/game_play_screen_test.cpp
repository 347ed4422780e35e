// SPDX-License-Identifier: MIT
// What the player sees during a game: every block of the board in its
// colour's picture, the falling block, the NEXT box, the brick frames, the
// score digits in the blue-grey ramp and the text ramps in the palette.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

// A block of colour k shows palette entry 5k + 52 at the centre of its cell.
int BlockCentre(int k) {
  return 5 * k + 52;
}

class Screen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    json::Value golden;
    ASSERT_TRUE(
        json::Parse(ReadFile(std::string(FIXTURE_DIR) + "/golden/s1_full_game.json"), &golden));
    run_ = new GameRun(RunGame(ReadFile(std::string(FIXTURE_DIR) + "/golden/s1_full_game.keys"),
                               golden["clock"].text));
  }
  static void TearDownTestSuite() { delete run_; }
  static GameRun* run_;
};
GameRun* Screen::run_ = nullptr;

TEST_F(Screen, BoardFallingBlockAndNextBox) {
  for (const char* snap : {"rest04", "rest08", "randm08", "stack08"}) {
    SCOPED_TRACE(snap);
    const json::Value state = ReadState(*run_, snap);
    const IndexedImage image = ReadSnap(*run_, snap);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    const int64_t bx = state["BlockX"].number;
    const int64_t by = state["BlockY"].number;
    for (int r = 1; r <= 12; ++r) {
      for (int c = 1; c <= 7; ++c) {
        const int x = 16 + (c - 1) * 18 + 9;
        const int y = 14 + (r - 1) * 14 + 7;
        const int64_t cell = state["Cells"].items[r].items[c].number;
        const bool under_block = x >= bx && x < bx + 18 && y >= by && y < by + 14;
        if (cell != 0) {
          EXPECT_EQ(image.at(x, y), BlockCentre(static_cast<int>(cell))) << c << "," << r;
        } else if (!under_block) {
          EXPECT_EQ(image.at(x, y), 0) << c << "," << r;
        }
      }
    }
    // A block made active this frame is drawn by the next frame's move.
    if (state["BlockActive"].boolean && by > 0) {
      EXPECT_EQ(image.at(static_cast<int>(bx) + 9, static_cast<int>(by) + 7),
                BlockCentre(static_cast<int>(state["BlockColour"].number)));
    }
    EXPECT_EQ(image.at(227 + 9, 162 + 7),
              BlockCentre(static_cast<int>(state["NextColour"].number)));
  }
}

TEST_F(Screen, FramesDigitsAndTextRamps) {
  const IndexedImage image = ReadSnap(*run_, "rest04");
  ASSERT_EQ(image.width, 320);
  // The top brick of each wall is a corner brick, one palette step brighter.
  EXPECT_EQ(image.at(7, 14), 46);
  EXPECT_EQ(image.at(7, 21), 45);
  EXPECT_EQ(image.at(142, 14), 46);
  EXPECT_EQ(image.at(8, 183), 49) << "the floor's end brick";
  EXPECT_EQ(image.at(164, 14), 46) << "the title panel's corner";
  EXPECT_EQ(image.at(164, 77), 46) << "the score panel's corner";
  EXPECT_EQ(image.at(7, 13), 0) << "no frame above the well";
  // Score digits: the ten digits at y 102 and the top score at y 131 in
  // the blue-grey ramp only.
  for (const int top : {102, 131}) {
    int inked = 0;
    for (int y = top; y < top + 11; ++y) {
      for (int x = 195; x < 275; ++x) {
        const uint8_t p = image.at(x, y);
        EXPECT_LT(p, 16) << x << "," << y;
        inked += p != 0;
      }
    }
    EXPECT_GT(inked, 150) << "ten digits at y " << top;
  }
  // The text ramps, 6-bit values shown as v * 255 / 63.
  const uint8_t blue_grey_15[] = {243, 255, 255};
  const uint8_t gold_16[] = {20, 20, 20};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(image.palette[15 * 3 + i], blue_grey_15[i]);
    EXPECT_EQ(image.palette[16 * 3 + i], gold_16[i]);
  }
}

TEST_F(Screen, InstructionsInTheWell) {
  const IndexedImage image = ReadSnap(*run_, "instructions");
  ASSERT_EQ(image.width, 320);
  int gold = 0, blue_grey = 0;
  for (int y = 17; y < 180; ++y) {
    for (int x = 16; x < 142; ++x) {
      const uint8_t p = image.at(x, y);
      EXPECT_LT(p, 32) << x << "," << y;
      gold += p >= 16 && p < 32;
      blue_grey += p > 0 && p < 16;
    }
  }
  EXPECT_GT(gold, 100);
  EXPECT_GT(blue_grey, 500);
}

}  // namespace
}  // namespace e2e::game
