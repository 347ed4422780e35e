// SPDX-License-Identifier: MIT
// F12 in the window: a PNG of the picture on the screen, indexed like the
// headless snapshots, under a name of its time, and not a key of the
// program's (the game's instructions, which end on any key byte, stay).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/wait.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

// The .png files in `dir` whose names start with `prefix`.
std::vector<std::string> Pictures(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".png") found.push_back(name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

testing::AssertionResult AwaitPictures(const std::string& dir, const std::string& prefix,
                                       size_t count) {
  return support::WaitFor(std::to_string(count) + " pictures " + prefix + "*.png",
                          [&] { return Pictures(dir, prefix).size() >= count; });
}

class ScreenshotKey : public GameFolderTest {};

TEST_F(ScreenshotKey, WritesThePictureAndIsNotTheProgramsKey) {
  // The instructions headless, for the places of the frame and the panels.
  ASSERT_EQ(support::RunHeadless(folder.dir + "/VORBLIX.EXE", folder.dir,
                                 "@10 snap reference\n@20 tap Esc\n@30 tap Esc\n@40 tap Esc\n")
                .exit_code,
            0);
  support::IndexedImage reference;
  ASSERT_TRUE(support::ReadIndexedPng(folder.dir + "/snap-reference.png", &reference));
  std::filesystem::remove(folder.dir + "/VORBLIX.HIS");

  const pid_t game =
      StartIn(folder.dir, {folder.dir + "/VORBLIX.EXE"},
              {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SNAPSHOT", folder.dir + "/shot-"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  // The instructions are up once the window shows their frame and panels.
  Shot shot;
  ASSERT_TRUE(ShotUntil(
      window,
      [&](const Shot& s) {
        const Comparison c =
            Compare(s, reference, {{0, 0, 319, 199}}, [](uint8_t) { return false; });
        return c.mask_wrong < c.mask_checked / 50;
      },
      20000, &shot));
  // Two presses in one second or two: two files, neither over the other.
  ASSERT_TRUE(Keys(window, {"key", "F12"}));
  ASSERT_TRUE(
      Keys(window, {"keydown", "F12", "sleep", "0.8", "keyup", "F12"}));  // held: one picture
  ASSERT_TRUE(AwaitPictures(folder.dir, "shot-", 2));
  // A deliberate hold: time for a third picture, which must not come.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<std::string> pictures = Pictures(folder.dir, "shot-");
  ASSERT_EQ(pictures.size(), 2u);
  for (const std::string& name : pictures) {
    SCOPED_TRACE(name);
    // shot-YYYYMMDD-HHMMSS.png or shot-YYYYMMDD-HHMMSS-2.png
    EXPECT_TRUE(name.size() == 24 || name.size() == 26);
    support::IndexedImage picture;
    ASSERT_TRUE(support::ReadIndexedPng(folder.dir + "/" + name, &picture));
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    // The same indices as headless wherever neither the glyphs' noise nor
    // the next block's colour (both from the clock) decide them; the noise
    // of the instructions' outlined blue-grey text reaches black (index 0),
    // so the well is left out.
    int checked = 0, wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t want = reference.at(x, y);
        if ((want > 0 && want < 32) || (x >= 227 && x < 245 && y >= 162 && y < 176) ||
            (x >= 16 && x <= 141 && y >= 14 && y <= 181)) {
          continue;
        }
        ++checked;
        wrong += picture.at(x, y) != want;
      }
    }
    EXPECT_GT(checked, 30000);
    EXPECT_EQ(wrong, 0);
    // Its palette is the window's: the picture's colours as the window shows them.
    const Placement place = PlaceIn(shot, 320, 200);
    EXPECT_TRUE(SameColour(shot.at(place.X(10), place.Y(20)), Rgb(picture, 10, 20)));
  }
  // F12 was not the program's: the instructions still wait for their key.
  Comparison still;
  ASSERT_TRUE(TakeShot(window, &shot));
  still = Compare(shot, reference, {{16, 14, 141, 181}}, [](uint8_t) { return false; });
  EXPECT_LT(still.mask_wrong, still.mask_checked / 50) << "the instructions went away";
  EXPECT_EQ(EndWithEscapes(game, window), 0);
}

TEST_F(ScreenshotKey, AFolderThatTakesNoFileIsSaidAndPlayGoesOn) {
  const std::string log = folder.dir + "/err.txt";
  const pid_t game =
      StartIn(folder.dir, {"/bin/sh", "-c", "exec ./VORBLIX.EXE 2>err.txt"},
              {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SNAPSHOT", folder.dir + "/none/x-"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(support::PictureShown(window)) << "the game's first picture";
  ASSERT_TRUE(Keys(window, {"key", "F12"}));
  std::string said;
  EXPECT_TRUE(support::WaitFor("the line on standard error", [&] {
    said = support::ReadFile(log);
    return !said.empty();
  }));
  EXPECT_EQ(said.rfind("pc: cannot write screenshot \"" + folder.dir + "/none/x-", 0), 0u) << said;
  EXPECT_EQ(EndWithEscapes(game, window), 0);
}

}  // namespace
}  // namespace xserver_test
