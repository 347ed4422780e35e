// SPDX-License-Identifier: MIT
// The golden runs: whole games whose every snapshot was worked out by hand
// from the game's rules. Each snapshot's state is compared field by field,
// then the exit code, and the high-score table as the game itself reads it
// back from the file on a second run.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

json::Value ReadGolden(const std::string& name) {
  json::Value golden;
  EXPECT_TRUE(
      json::Parse(ReadFile(std::string(FIXTURE_DIR) + "/golden/" + name + ".json"), &golden))
      << name;
  return golden;
}

void CheckGoldenRun(const std::string& name) {
  const json::Value golden = ReadGolden(name);
  std::vector<std::string> args;
  for (const json::Value& s : golden["switches"].items) args.push_back(s.text);
  const GameRun run = RunGame(ReadFile(std::string(FIXTURE_DIR) + "/golden/" + name + ".keys"),
                              golden["clock"].text, args);
  EXPECT_EQ(run.result.exit_code, golden["exit_code"].number) << run.result.err;

  ASSERT_FALSE(golden["snaps"].fields.empty());
  for (const auto& [snap, expected] : golden["snaps"].fields) {
    const json::Value actual = ReadState(run, snap);
    ASSERT_FALSE(actual.fields.empty()) << "no state beside snapshot " << snap;
    for (const auto& [field, value] : expected.fields) {
      if (field == "tick") continue;
      ASSERT_TRUE(actual.Has(field)) << snap << ": " << field;
      EXPECT_EQ(json::Show(actual[field]), json::Show(value))
          << "snapshot " << snap << " (tick " << expected["tick"].number << "), field " << field;
    }
  }

  // A second run in the same folder: the table the game loads from the file.
  const RunResult again = RunIn(run.dir, "@12 snap loaded\n@14 close\n", "08:00:00.00");
  EXPECT_EQ(again.exit_code, 0) << again.err;
  GameRun second{run.dir, again, nullptr};
  EXPECT_EQ(json::Show(ReadState(second, "loaded")["high_scores"]),
            json::Show(golden["high_scores"]));
}

TEST(GoldenRun, FullGame) {
  CheckGoldenRun("s1_full_game");
}

TEST(GoldenRun, Chain) {
  CheckGoldenRun("s3_chain");
}

}  // namespace
}  // namespace e2e::game
