// SPDX-License-Identifier: MIT
// The programs on a desktop, with openbox managing the windows as a
// player's window manager does: the game stands still while another window
// has the focus, Esc held from the game into the menu leaves the menu up,
// and the full-screen choice and the window's size are there again at the
// next run, in each program's own part of the settings file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/other_window.h"
#include "tests/support/wait.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

// The game in its own folder, so that its score file lands there.
std::string PlaceGame(const std::string& dir) {
  const std::string game = dir + "/vorblix";
  support::CopyProgram(support::BuiltProgram("vorblix"), game);
  return game;
}

bool Activate(const std::string& window) {
  return support::RunCommand({"xdotool", "windowactivate", "--sync", window}, WindowEnvironment(),
                             10000) == 0;
}

bool Size(const std::string& window, int* width, int* height) {
  Shot shot;
  if (!TakeShot(window, &shot)) return false;
  *width = shot.width;
  *height = shot.height;
  return true;
}

// Waits up to 10 s for the window to be `width` x `height`.
testing::AssertionResult SizeBecomes(const std::string& window, int width, int height) {
  int w = 0, h = 0;
  return support::WaitFor(
      "the size " + std::to_string(width) + " x " + std::to_string(height),
      [&] { return Size(window, &w, &h) && w == width && h == height; }, 10000, 100);
}

class Desktop : public XServerTest {
 protected:
  void SetUp() override {
    UseWindowManager();
    XServerTest::SetUp();
  }
};

TEST_F(Desktop, TheGameStandsStillWhileAnotherWindowHasTheFocus) {
  struct Case {
    const char* pause;  // PCHOST_FOCUS_PAUSE
    bool still;
  };
  for (const Case c : {Case{"1", true}, Case{"0", false}}) {
    SCOPED_TRACE(c.pause);
    Folder folder;
    const pid_t game = StartIn(folder.dir, {PlaceGame(folder.dir)},
                               {{"PCHOST_SCALE", "2"}, {"PCHOST_FOCUS_PAUSE", c.pause}});
    const std::string window = FindWindow("VORBLIX");
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
    ASSERT_TRUE(support::KeysChangeThePicture(
        window, {"keydown", "space", "sleep", "0.25", "keyup", "space"}))
        << "the instructions did not go";

    support::OtherWindow other;
    ASSERT_TRUE(other.Open());
    ASSERT_TRUE(Activate(other.id()));
    const char* title = c.still ? "VORBLIX (paused)" : "VORBLIX";
    EXPECT_TRUE(TitleBecomes(window, title)) << TitleOf(window);
    Shot before, after;
    ASSERT_TRUE(TakeShot(window, &before));
    // A deliberate hold: the time the picture must stand still in.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(TakeShot(window, &after));
    // The block, the score panel, everything: the same picture, or (not
    // paused) the block has fallen on.
    EXPECT_EQ(before.pixels == after.pixels, c.still);

    ASSERT_TRUE(Activate(window));
    EXPECT_TRUE(TitleBecomes(window, "VORBLIX")) << TitleOf(window);
    if (c.still) {
      Shot moving;
      EXPECT_TRUE(ShotUntil(
          window, [&](const Shot& s) { return s.pixels != after.pixels; }, 5000, &moving))
          << "the game did not go on";
    }
    EXPECT_EQ(EndWithEscapes(game, window), 0);
  }
}

TEST_F(Desktop, EscHeldFromTheGameIntoTheMenuLeavesTheMenuUp) {
  Folder folder;
  const pid_t game = StartIn(folder.dir, {PlaceGame(folder.dir)}, {{"PCHOST_SCALE", "2"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  // Past the instructions; then Esc held on, as a player holds it a little
  // long: it ends the game, its repeat leaves the table, and it is still
  // down while the menu opens, 1.5 s in all.
  ASSERT_TRUE(support::KeysChangeThePicture(
      window, {"keydown", "Escape", "sleep", "0.1", "keyup", "Escape"}))
      << "the instructions did not go";
  ASSERT_TRUE(Keys(window, {"keydown", "Escape"}));
  const auto pressed = std::chrono::steady_clock::now();
  EXPECT_EQ(support::WaitExit(game, 10000), 0);
  const pid_t menu = StartIn(folder.dir, {support::BuiltProgram("kw"),
                                          std::string(FIXTURE_DIR) + "/fixtures/kw_small.gif"});
  const std::string menu_window = FindWindow("KW");
  // Deliberate holds: Esc down 1.5 s in all, then a second in which the
  // menu must stay.
  std::this_thread::sleep_until(pressed + std::chrono::milliseconds(1500));
  ASSERT_EQ(support::RunCommand({"xdotool", "keyup", "Escape"}, WindowEnvironment(), 10000), 0);
  ASSERT_FALSE(menu_window.empty()) << "the menu's window did not appear";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(support::Ended(menu)) << "Esc held from the game ended the menu";
  // A new Esc is the menu's.
  ASSERT_TRUE(Keys(menu_window, {"key", "Escape"}));
  EXPECT_EQ(support::WaitExit(menu, 10000), 0);
}

TEST_F(Desktop, FullScreenAndWindowSizeAreThereAgainNextTime) {
  Folder folder, config;
  const std::string file = config.dir + "/vorblix/pchost.conf";
  std::filesystem::create_directories(config.dir + "/vorblix");
  support::WriteFile(file, "# mine\nPCHOST_VOLUME=40\n");
  const support::Environment settings = {{"XDG_CONFIG_HOME", config.dir}};
  const std::string game_path = PlaceGame(folder.dir);

  // First run: a window of its own size (3 x 320 fits this screen), made
  // full screen with Alt+Enter.
  pid_t game = StartIn(folder.dir, {game_path}, settings);
  std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(SizeBecomes(window, 960, 720));
  ASSERT_TRUE(Keys(window, {"key", "alt+Return"}));
  EXPECT_TRUE(SizeBecomes(window, 1280, 1024));
  EXPECT_EQ(EndWithEscapes(game, window), 0);
  EXPECT_EQ(support::ReadFile(file),
            "# mine\nPCHOST_VOLUME=40\n\n[VORBLIX]\nPCHOST_FULLSCREEN=1\n");

  // Second run: full screen at once; back in a window, made smaller.
  game = StartIn(folder.dir, {game_path}, settings);
  window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(SizeBecomes(window, 1280, 1024));
  ASSERT_TRUE(Keys(window, {"key", "alt+Return"}));
  EXPECT_TRUE(SizeBecomes(window, 960, 720));
  ASSERT_EQ(support::RunCommand({"xdotool", "windowsize", "--sync", window, "640", "480"},
                                WindowEnvironment(), 10000),
            0);
  EXPECT_TRUE(SizeBecomes(window, 640, 480));
  EXPECT_EQ(EndWithEscapes(game, window), 0);
  EXPECT_EQ(support::ReadFile(file),
            "# mine\nPCHOST_VOLUME=40\n\n[VORBLIX]\nPCHOST_FULLSCREEN=0\nPCHOST_SCALE=2\n");

  // Third run: the window as the last one closed; KW keeps its own full
  // screen, the game's lines are not its own.
  game = StartIn(folder.dir, {game_path}, settings);
  window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(SizeBecomes(window, 640, 480));
  EXPECT_EQ(EndWithEscapes(game, window), 0);
  const pid_t menu = StartIn(
      folder.dir,
      {support::BuiltProgram("kw"), std::string(FIXTURE_DIR) + "/fixtures/kw_small.gif"}, settings);
  const std::string menu_window = FindWindow("KW");
  ASSERT_FALSE(menu_window.empty());
  EXPECT_TRUE(SizeBecomes(menu_window, 1280, 1024));
  ASSERT_TRUE(Keys(menu_window, {"key", "Escape"}));
  EXPECT_EQ(support::WaitExit(menu, 10000), 0);
  EXPECT_EQ(support::ReadFile(file),
            "# mine\nPCHOST_VOLUME=40\n\n[VORBLIX]\nPCHOST_FULLSCREEN=0\nPCHOST_SCALE=2\n");
}

}  // namespace
}  // namespace xserver_test
