// SPDX-License-Identifier: MIT
// Without a VGA: the banner and "VGA required!" on the console, the display
// and keyboard never touched, the high-score file still written, the exit
// screen with the message kept below the banner, and exit code 0.
#include <gtest/gtest.h>

#include "tests/e2e/game_play_run.h"

namespace e2e::game {
namespace {

TEST(NoVga, MessageTableAndExitScreen) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
  };
  const Case cases[] = {
      {"no adapter", {{"PCHOST_VIDEO", "none"}, {"PCHOST_SNAPSHOT_EXIT", "exit"}}},
      {"display combination unsupported",
       {{"PCHOST_ADAPTER", "nodcc"}, {"PCHOST_SNAPSHOT_EXIT", "exit"}}},
  };
  for (const Case& c : cases) {
    const GameRun run = RunGame("", "10:00:00.00", {}, c.env);
    EXPECT_EQ(run.result.exit_code, 0) << c.name << ": " << run.result.err;
    EXPECT_EQ(run.result.out.rfind("VORBLIX version 1.2", 0), 0u) << c.name;
    EXPECT_NE(run.result.out.find("\r\nVGA required!\r\n"), std::string::npos) << c.name;
    EXPECT_EQ(ReadFile(run.dir + "/VORBLIX.HIS").size(), 1020u) << c.name;
    const std::string exit_screen = ReadFile(run.dir + "/snap-exit.txt");
    EXPECT_NE(exit_screen.find("VGA required!"), std::string::npos) << c.name;
    EXPECT_NE(exit_screen.find("This game is freeware!"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace e2e::game
