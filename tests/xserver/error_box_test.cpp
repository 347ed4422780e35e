// SPDX-License-Identifier: MIT
// A program started without a terminal that fails before its window says
// its one line in a message box as well as on standard error; a headless
// run says it on standard error alone.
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

}  // namespace
}  // namespace xserver_test
