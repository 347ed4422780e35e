// SPDX-License-Identifier: MIT
// The ways out of a game and of the program: Esc during a game goes straight
// to the table, any other key there plays again without the instructions,
// and a close request ends the program through its normal ending from
// wherever it is.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

TEST(Quit, EscDuringAGameGoesStraightToTheTableAndAnotherKeyPlaysAgain) {
  const GameRun run = RunGame(
      // Enter on the first table plays again; on the second, Esc's release
      // is no answer and only its next press quits.
      "@20 press Space\n@21 release Space\n@40 press Esc\n@42 snap table\n"
      "@50 press Enter\n@51 release Enter\n@52 release Esc\n@55 snap second\n"
      "@60 press Esc\n@62 snap table2\n@63 release Esc\n@70 press Esc\n",
      "10:00:00.00", {}, {{"PCHOST_SNAPSHOT_EXIT", "exit"}});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  const json::Value table = ReadState(run, "table");
  EXPECT_EQ(table["screen"].text, "table") << "no GAME OVER wait after Esc";
  EXPECT_FALSE(table["GameOver"].boolean);
  const json::Value second = ReadState(run, "second");
  EXPECT_EQ(second["screen"].text, "playing") << "no instructions before a later game";
  EXPECT_EQ(ReadState(run, "table2")["screen"].text, "table");
  const std::string exit_screen = ReadFile(run.dir + "/snap-exit.txt");
  EXPECT_NE(exit_screen.find("This game is freeware!"), std::string::npos);
  EXPECT_NE(exit_screen.find("cursor 1 8"), std::string::npos);
  EXPECT_EQ(ReadFile(run.dir + "/VORBLIX.HIS").size(), 1020u);
}

TEST(Quit, CloseRequestRunsTheEndingFromAnyScreen) {
  struct Case {
    const char* where;
    const char* keys;
  };
  const Case cases[] = {
      {"instructions", "@15 close\n"},
      {"playing", "@20 press Space\n@21 release Space\n@40 close\n"},
      {"paused", "@20 press Space\n@21 release Space\n@40 press P\n@41 release P\n@45 close\n"},
      {"table", "@20 press Space\n@21 release Space\n@40 press Esc\n@45 close\n"},
  };
  // The full game of the golden run up to its name entry, closed there.
  const std::string game = ReadFile(std::string(FIXTURE_DIR) + "/golden/s1_full_game.keys");
  const std::string entry_keys = game.substr(0, game.find("@2234")) + "@2220 close\n";
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"entry", entry_keys.c_str()});
  for (const Case& c : all) {
    const GameRun run = RunGame(c.keys, "10:00:00.00", {}, {{"PCHOST_SNAPSHOT_EXIT", "exit"}});
    EXPECT_EQ(run.result.exit_code, 0) << c.where << ": " << run.result.err;
    EXPECT_EQ(ReadFile(run.dir + "/VORBLIX.HIS").size(), 1020u) << c.where;
    const std::string exit_screen = ReadFile(run.dir + "/snap-exit.txt");
    EXPECT_NE(exit_screen.find("cursor 1 8"), std::string::npos) << c.where << "\n" << exit_screen;
  }
}

TEST(Quit, CloseDuringTheStartUpDelayLeavesAStoredTableAlone) {
  const auto folder = GameFolder();
  const std::string& dir = folder->dir;
  std::string stored(1020, '\0');
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<char>(i * 7 + 3);
  WriteFile(dir + "/VORBLIX.HIS", stored);
  const RunResult early = RunIn(dir, "@2 close\n", "10:00:00.00");
  EXPECT_EQ(early.exit_code, 0) << early.err;
  EXPECT_EQ(ReadFile(dir + "/VORBLIX.HIS"), stored) << "closed before the table was read";
  const RunResult later = RunIn(dir, "@15 close\n", "10:00:00.00");
  EXPECT_EQ(later.exit_code, 0) << later.err;
  EXPECT_NE(ReadFile(dir + "/VORBLIX.HIS"), stored) << "once read, the table is written back";
}

}  // namespace
}  // namespace e2e::game
