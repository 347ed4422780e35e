// SPDX-License-Identifier: MIT
// The D switch: every frame waits 9 ms more before the retrace, yet a frame
// whose work fits still lasts exactly one retrace, so a whole game with -d
// keeps the golden timeline snapshot for snapshot.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

TEST(SlowMode, FramesStillLastOneRetrace) {
  json::Value golden;
  ASSERT_TRUE(json::Parse(ReadFile(std::string(FIXTURE_DIR) + "/golden/s3_chain.json"), &golden));
  for (const char* d : {"-d", "/D"}) {
    const GameRun run = RunGame(ReadFile(std::string(FIXTURE_DIR) + "/golden/s3_chain.keys"),
                                golden["clock"].text, {d});
    EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
    for (const auto& [snap, expected] : golden["snaps"].fields) {
      const json::Value actual = ReadState(run, snap);
      for (const char* field : {"screen", "Cells", "BlockX", "BlockY", "Score", "PendingScore",
                                "RandomSeed", "palette_44_254"}) {
        EXPECT_EQ(json::Show(actual[field]), json::Show(expected[field]))
            << d << " snapshot " << snap << " field " << field;
      }
    }
  }
}

}  // namespace
}  // namespace e2e::game
