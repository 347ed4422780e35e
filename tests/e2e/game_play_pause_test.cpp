// SPDX-License-Identifier: MIT
// Pausing: the greys while paused, the letters in the gap, the colours back
// (a new scheme) and the letters gone after, a held P keeping the pause, and
// Esc while paused resuming instead of quitting.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

// Starts the game (Space ends the instructions) and pauses it at tick 40.
constexpr const char* kStart =
    "@20 press Space\n@21 release Space\n@38 snap before\n@40 press P\n@41 release P\n";

int NonBlackIn(const IndexedImage& image, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) count += image.at(x, y) != 0;
  }
  return count;
}

TEST(Pause, GreysWhilePausedColoursAfter) {
  const GameRun run = RunGame(std::string(kStart) +
                              "@45 snap paused\n@50 press Right\n@51 release Right\n"
                              "@55 snap resumed\n@60 press Esc\n@61 release Esc\n@70 press Esc\n");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  const json::Value paused = ReadState(run, "paused");
  EXPECT_EQ(paused["screen"].text, "paused");
  const auto& greys = paused["palette_44_254"].items;
  ASSERT_EQ(greys.size(), 211u);
  EXPECT_EQ(json::Show(greys[0]), "[0,0,0]");
  for (int entry = 45; entry <= 254; ++entry) {
    const std::string v = std::to_string(12 * (entry % 5));
    EXPECT_EQ(json::Show(greys[entry - 44]), "[" + v + "," + v + "," + v + "]") << entry;
  }
  const IndexedImage before = ReadSnap(run, "before");
  const IndexedImage during = ReadSnap(run, "paused");
  const IndexedImage after = ReadSnap(run, "resumed");
  ASSERT_EQ(during.width, 320);
  ASSERT_EQ(after.width, 320);
  EXPECT_GT(NonBlackIn(during, 152, 70, 163, 131), 30) << "PAUSED in the gap";
  EXPECT_EQ(NonBlackIn(after, 152, 60, 161, 139), 0) << "the letters are erased";
  // The text ramps stay; the groups get colour again.
  for (int i = 0; i < 32 * 3; ++i) EXPECT_EQ(during.palette[i], before.palette[i]) << i / 3;
  const json::Value resumed = ReadState(run, "resumed");
  EXPECT_EQ(resumed["screen"].text, "playing");
  EXPECT_NE(json::Show(resumed["palette_44_254"]), json::Show(paused["palette_44_254"]));
}

TEST(Pause, HeldPKeepsThePauseAndEscWhilePausedResumes) {
  const GameRun run =
      RunGame(std::string(kStart) +
              "@44 press P\n@46 press P\n@48 snap held\n@50 release P\n"
              "@52 snap released\n@55 press Esc\n@56 release Esc\n@60 snap resumed\n"
              "@70 press Esc\n@71 release Esc\n@80 press Esc\n");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(ReadState(run, "held")["screen"].text, "paused") << "P repeating";
  EXPECT_EQ(ReadState(run, "released")["screen"].text, "paused") << "a release ends nothing";
  const json::Value resumed = ReadState(run, "resumed");
  EXPECT_EQ(resumed["screen"].text, "playing") << "Esc ended the pause, not the game";
  EXPECT_TRUE(resumed["BlockActive"].boolean);
}

}  // namespace
}  // namespace e2e::game
