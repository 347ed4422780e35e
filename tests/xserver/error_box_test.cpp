// SPDX-License-Identifier: MIT
// A program started without a terminal that fails before its window says
// its one line in a message box as well as on standard error; a headless
// run says it on standard error alone. So does the game's last line, a
// table it could not save, after its window has closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

TEST_F(GameFolderTest, ABadSettingsLineIsShownInAMessageBox) {
  if (support::RunCommand({"/bin/sh", "-c", "command -v xwininfo"}, support::WindowEnvironment(),
                          10000) != 0) {
    GTEST_SKIP() << "xwininfo is not installed";
  }
  std::filesystem::create_directories(folder.dir + "/config/vorblix");
  support::WriteFile(folder.dir + "/config/vorblix/pchost.conf", "PCHOST_SCALE=banana\n");
  const std::string line =
      "\"" + folder.dir +
      "/config/vorblix/pchost.conf\": line 1: PCHOST_SCALE: \"banana\" is not a scale 1..16\n";
  bool boxed = false;
  std::string said;
  EXPECT_EQ(RunThroughMessageBox(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                                 {{"XDG_CONFIG_HOME", folder.dir + "/config"}}, "VORBLIX.EXE",
                                 &boxed, &said),
            125);
  EXPECT_TRUE(boxed) << "no message box, or the program did not wait for it";
  EXPECT_EQ(said, line);

  // Headless, nobody would look at a box: the line, and the end at once.
  said.clear();
  EXPECT_EQ(support::RunCommand({"/bin/sh", "-c", "\"$0\" 2>&1", folder.dir + "/VORBLIX.EXE"},
                                support::WindowEnvironment(
                                    {{"PCHOST_SCALE", "banana"}, {"PCHOST_VIDEO", "headless"}}),
                                20000, &said),
            125);
  EXPECT_EQ(said, "PCHOST_SCALE: \"banana\" is not a scale 1..16\n");
  EXPECT_TRUE(FindMessageBox("VORBLIX.EXE", 500).empty());
}

TEST_F(GameFolderTest, ATableThatCouldNotBeSavedIsShownInAMessageBoxAtTheEnd) {
  if (support::RunCommand({"/bin/sh", "-c", "command -v xwininfo"}, support::WindowEnvironment(),
                          10000) != 0) {
    GTEST_SKIP() << "xwininfo is not installed";
  }
  std::filesystem::remove(folder.dir + "/VORBLIX.HIS");
  std::filesystem::create_directory(folder.dir + "/VORBLIX.HIS");  // no table can be written
  // A short game played back in the window: the instructions left, the
  // game ended, the window closed from the table.
  support::WriteFile(folder.dir + "/short.keys",
                     "# recorded in a window: program \"VORBLIX.EXE\", parameters \"\", "
                     "PCHOST_ADAPTER=vga\n# PCHOST_CLOCK=00:00:01.00\n"
                     "@20 tap Space\n@40 tap Esc\n@100 close\n");
  bool boxed = false;
  std::string said;
  EXPECT_EQ(RunThroughMessageBox(
                folder.dir, {folder.dir + "/VORBLIX.EXE"},
                {{"PCHOST_PLAY", folder.dir + "/short.keys"}, {"PCHOST_FULLSCREEN", "0"}},
                "VORBLIX.EXE", &boxed, &said),
            1);
  EXPECT_TRUE(boxed) << "no message box, or the program did not wait for it";
  EXPECT_EQ(said, "vorblix: the high scores were not saved in \"" + folder.dir +
                      "/VORBLIX.HIS\": not a regular file\n");
}

}  // namespace
}  // namespace xserver_test
