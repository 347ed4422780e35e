// SPDX-License-Identifier: MIT
// The score panel's counter and the brick frames: pending points move in
// steps of 5, only changed digits are redrawn, and the frames stand where
// the screen layout puts them.
#include <gtest/gtest.h>

#include "game/graphics/bricks.h"
#include "game/graphics/font.h"
#include "game/graphics/screens.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"
#include "tests/game/core/test_board.h"

namespace vorblix::graphics {
namespace {

constexpr uint8_t kMarker = 200;

// Which of the ten score digits (pen x 195, 203, ..., 267 at y 102) were
// redrawn since the frame was filled with the marker.
std::string RedrawnDigits() {
  std::string digits;
  for (int i = 1; i <= 10; ++i) {
    digits += GetPixel(static_cast<int16_t>(187 + 8 * i), 102) == kMarker ? '.' : 'x';
  }
  return digits;
}

TEST(UpdateScore, CountsUpByFiveAndRedrawsOnlyChangedDigits) {
  SelectFont(FontBlob.data());
  BuildShadeTable();
  core::testing::SetUpWell(core::Game);
  core::Game.ShownScore = 1111111111;
  ClearScreen(kMarker);
  UpdateScore(core::Game, false);
  EXPECT_EQ(RedrawnDigits(), "xxxxxxxxxx") << "all ten zeros at the start";
  ClearScreen(kMarker);
  UpdateScore(core::Game, false);
  EXPECT_EQ(RedrawnDigits(), "..........") << "nothing changed, nothing drawn";

  struct Step {
    int32_t score_after;
    int32_t pending_after;
    const char* redrawn;
  };
  core::Game.Score = 95;
  core::Game.ShownScore = 95;
  core::Game.PendingScore = 12;
  const Step steps[] = {
      {100, 7, ".......xxx"},  // 95 -> 100: three digits
      {105, 2, ".........x"},  // 100 -> 105: one digit
      {107, 0, ".........x"},  // the last 2 at once
      {107, 0, ".........."},
  };
  for (const Step& s : steps) {
    ClearScreen(kMarker);
    UpdateScore(core::Game, false);
    EXPECT_EQ(core::Game.Score, s.score_after);
    EXPECT_EQ(core::Game.PendingScore, s.pending_after);
    EXPECT_EQ(RedrawnDigits(), s.redrawn) << s.score_after;
  }
  EXPECT_EQ(TextColour, 16) << "the text colour is restored";
}

TEST(Frames, WellFrameAndPanelRings) {
  core::testing::SetUpWell(core::Game);
  ClearScreen(0);
  DrawWellFrame(core::Game);
  // Walls at x 7 and 142 from y 14, 25 bricks; the floor at y 182.
  EXPECT_EQ(GetPixel(7, 14), 46) << "corner brick on top of the left wall";
  EXPECT_EQ(GetPixel(142, 14), 46);
  EXPECT_EQ(GetPixel(7, 175), 45);
  EXPECT_EQ(GetPixel(25, 182), 45) << "floor";
  EXPECT_EQ(GetPixel(7, 182), 46) << "the floor's end brick overdraws the wall";
  EXPECT_EQ(GetPixel(150, 188), 45);
  EXPECT_EQ(GetPixel(16, 14), 0) << "the inside stays black";
  EXPECT_EQ(GetPixel(7, 13), 0) << "no top";

  ClearScreen(0);
  DrawFrame(164, 14, 16, 8);
  EXPECT_EQ(GetPixel(164, 14), 46);
  EXPECT_EQ(GetPixel(173, 14), 45) << "only the four corners are corner bricks";
  EXPECT_EQ(GetPixel(299, 63), 46) << "bottom-right corner brick at (299, 63)";
  EXPECT_EQ(GetPixel(300, 64), 49) << "a corner brick is one step brighter";
  EXPECT_EQ(GetPixel(173, 21), 0) << "the inside is not touched";
}

}  // namespace
}  // namespace vorblix::graphics
