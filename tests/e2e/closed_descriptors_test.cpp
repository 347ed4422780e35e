// SPDX-License-Identifier: MIT
// Started with standard input, output or error closed (a script's `<&-`,
// `>&-`, `2>&-`), the programs run as with /dev/null there: the files they
// write (snapshots, the score table) receive none of their output, and the
// ends and exit codes are the usual ones.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/kw_run.h"

namespace {

constexpr int kClosed[] = {0, 1, 2};

support::RunResult RunWithClosed(const std::string& program, int closed,
                                 const std::vector<std::string>& args, const std::string& dir,
                                 const std::string& keys) {
  support::RunOptions options;
  options.args = args;
  options.closed_descriptor = closed;
  options.timeout_seconds = 60;
  options.env = {{"PCHOST_SNAPSHOT_EXIT", "exit"}};
  return support::RunHeadless(support::BuiltProgram(program), dir, keys, options);
}

TEST(ClosedDescriptors, KwMessageScreenAndPicture) {
  for (const int closed : kClosed) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const std::string dir = kwtest::RunDir();
    // The missing picture's message waits for its key.
    const support::RunResult missing =
        RunWithClosed("kw", closed, {"nothere"}, dir, "@10 tap Esc\n");
    EXPECT_EQ(missing.exit_code, 1) << missing.err;
    EXPECT_EQ(missing.err, "");
    if (closed != 1) {
      EXPECT_NE(missing.out.find("The requestred .gif is not present"), std::string::npos);
    }
    const std::string exit_screen = support::ReadFile(dir + "/snap-exit.txt");
    EXPECT_NE(exit_screen.find("The requestred .gif is not present"), std::string::npos);
    // A picture, a snapshot of it, the key's code.
    support::WriteFile(dir + "/pic.gif", kwtest::Fixture("kw_small.gif"));
    const support::RunResult shown =
        RunWithClosed("kw3", closed, {"pic"}, dir, "@20 snap shown\n@30 tap 2\n");
    EXPECT_EQ(shown.exit_code, 2) << shown.err;
    EXPECT_EQ(shown.out + shown.err, "");
    support::IndexedImage image;
    EXPECT_TRUE(support::ReadIndexedPng(dir + "/snap-shown.png", &image));
    EXPECT_EQ(image.width, 320);
  }
}

TEST(ClosedDescriptors, ExhaustedScriptStillEndsWith124) {
  for (const int closed : kClosed) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const support::RunResult run = RunWithClosed("kw", closed, {}, kwtest::RunDir(), "");
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_EQ(run.err, closed == 2 ? "" : "headless: key script exhausted\n");
  }
}

TEST(ClosedDescriptors, GameWritesItsTableAndExitScreenWhole) {
  for (const int closed : kClosed) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const std::string dir = kwtest::RunDir();
    support::CopyProgram(support::BuiltProgram("vorblix"), dir + "/VORBLIX.EXE");
    // Esc ends the game; held onto the table and released there it is no
    // answer, and Esc pressed again ends the program.
    const support::RunResult run =
        RunWithClosed(dir + "/VORBLIX.EXE", closed, {}, dir,
                      "@20 tap Space\n@60 press Esc\n@80 release Esc\n@90 tap Esc\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (closed != 1) {
      EXPECT_NE(run.out.find("VORBLIX version"), std::string::npos) << run.out;
    }
    EXPECT_EQ(support::ReadFile(dir + "/VORBLIX.HIS").size(), 1020u);
    const std::string exit_screen = support::ReadFile(dir + "/snap-exit.txt");
    EXPECT_NE(exit_screen.find("This game is freeware!"), std::string::npos);
    const std::string last_line = "\ncursor 1 8\n";
    ASSERT_GE(exit_screen.size(), last_line.size());
    EXPECT_EQ(exit_screen.substr(exit_screen.size() - last_line.size()), last_line);
  }
}

}  // namespace
