// SPDX-License-Identifier: MIT
// KW and its eight configured copies in a real X server: the picture full
// screen, centred in its mode as the headless snapshot has it, keys that the
// copy ignores and the one it accepts, the exit code the same as a headless
// run of the same keys; and the "&" keyboard test in a terminal under tmux.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/wait.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

using support::RunCommand;
using support::WaitExit;

class KwWindow : public PictureFolderTest {};

TEST_F(KwWindow, EachCopyShowsThePictureAndEndsWithItsKey) {
  // Keys as xdotool names them and as a key script does; the ignored ones
  // first, then the one the copy accepts. The keypad's 1 is named by its
  // meaning without Num Lock: for KP_1 xdotool would press the X server's
  // Num Lock around it, which the PC sees as a key and turns its own Num
  // Lock (on from the start) off.
  struct Key {
    const char* xdotool;
    const char* script;
  };
  const Key k0{"0", "0"}, k1{"1", "1"}, k2{"2", "2"}, k3{"3", "3"}, k4{"4", "4"}, k8{"8", "8"},
      k9{"9", "9"}, space{"space", "Space"}, enter{"Return", "Enter"}, esc{"Escape", "Esc"},
      f1{"F1", "F1"}, kp1{"KP_End", "KP1"}, left{"Left", "Left"};
  struct Case {
    const char* program;
    std::vector<Key> ignored;
    Key accepted;
    int exit_code;
    bool windowed = false;  // PCHOST_FULLSCREEN=0: a window of scale 3, 960 x 720
  } cases[] = {
      {"kw", {k0, f1, k9}, enter, 9},
      {"kw1", {k0, k9, left}, space, 10},
      {"kw2", {k0, space, enter}, k9, 9},
      {"kw3", {k4, k9, space}, k3, 3},
      {"kw4", {k3, k0}, enter, 3},
      {"kw5", {k1, k0}, space, 2, true},
      {"kw6", {k1, space, enter, k8}, esc, 0},
      {"kw7", {k0}, kp1, 1},
      {"kw8", {k3, space, enter}, k2, 2},
  };
  // The picture as the layer shows it headless: 100 x 50 in the middle of
  // mode 13h, palette entry 0 (red) all around it.
  support::IndexedImage snap;
  std::string error;
  ASSERT_TRUE(HeadlessPicture(folder.dir, &snap, &error)) << error;
  ASSERT_EQ(snap.width, 320);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string script;
    std::vector<std::string> keys = {"key", "--delay", "100"};
    int tick = 10;
    for (const Key& k : c.ignored) {
      script += "@" + std::to_string(tick += 5) + " tap " + k.script + "\n";
      keys.push_back(k.xdotool);
    }
    script += "@" + std::to_string(tick += 5) + " tap " + c.accepted.script + "\n";
    const support::RunResult headless = Headless(folder.dir, c.program, script);
    EXPECT_EQ(headless.exit_code, c.exit_code) << "headless";

    const pid_t kw = StartIn(folder.dir, {support::BuiltProgram(c.program), "pic"},
                             {{"PCHOST_FULLSCREEN", c.windowed ? "0" : "1"}});
    const std::string window = FindWindow("KW");
    ASSERT_FALSE(window.empty()) << "KW's window did not appear";
    // Full screen by default, on this server without a window manager: the
    // whole 1280 x 1024 screen, the 4:3 picture 1280 x 960 between black bars.
    const int width = c.windowed ? 960 : 1280, height = c.windowed ? 720 : 1024;
    Shot shot;
    Comparison result;
    const bool seen = ShotUntil(
        c.windowed ? window : kWholeScreen,
        [&](const Shot& s) {
          if (s.width != width || s.height != height) return false;
          result = Compare(s, snap, {{0, 0, 319, 199}}, [](uint8_t) { return true; });
          const Placement place = PlaceIn(s, 320, 200);
          return result.exact_wrong == 0 &&
                 (place.top == 0 || (IsBlack(s.at(640, 10)) && IsBlack(s.at(640, 1013))));
        },
        20000, &shot);
    EXPECT_TRUE(seen) << shot.width << " x " << shot.height << ", " << result.exact_wrong << " of "
                      << result.exact_checked << " differ; first " << result.first_wrong;
    EXPECT_GT(result.exact_checked, 50000);
    if (shot.width == width && shot.height == height) {
      EXPECT_EQ(shot.at(5, height / 2), 0xFF0000u) << "palette entry 0 around the picture";
      EXPECT_EQ(shot.at(PlaceIn(shot, 320, 200).X(110), PlaceIn(shot, 320, 200).Y(75)), 0x00FF00u)
          << "the picture's top left corner";
    }
    if (!c.ignored.empty()) {
      ASSERT_TRUE(Keys(window, keys)) << "xdotool";
      // Still there: none of them ended the wait (a deliberate hold, the
      // time the program had to end, which it must not).
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_FALSE(FindWindow("KW", 1000).empty()) << "an ignored key ended the program";
    }
    ASSERT_TRUE(Keys(window, {"key", c.accepted.xdotool}));
    EXPECT_EQ(WaitExit(kw, 20000), c.exit_code);
  }
}

TEST_F(KwWindow, WiderPictureInItsVesaModeFullScreen) {
  // 321 x 200 needs mode 101h: 640 x 480, the picture at 159, 140, black
  // around it; full screen that is 1280 x 960 between bars, each pixel 2 x 2.
  support::WriteFile(folder.dir + "/pic.gif",
                     support::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/kw_wide.gif"));
  support::IndexedImage snap;
  std::string why;
  ASSERT_TRUE(HeadlessPicture(folder.dir, &snap, &why)) << why;
  ASSERT_EQ(snap.width, 640);
  ASSERT_EQ(snap.height, 480);

  const pid_t kw = StartIn(folder.dir, {support::BuiltProgram("kw"), "pic"});
  const std::string window = FindWindow("KW");
  ASSERT_FALSE(window.empty());
  EXPECT_TRUE(AwaitWholePicture(snap, &why)) << why;
  ASSERT_TRUE(Keys(window, {"key", "Escape"}));
  EXPECT_EQ(WaitExit(kw, 20000), 0);
}

// tmux with its own server socket in the test's folder.
struct Tmux {
  std::string socket;
  int Run(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::vector<std::string> argv = {"tmux", "-S", socket};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv, WindowEnvironment({{"TERM", "xterm"}}), 10000, out);
  }
  // Polls the pane until it holds `text` (success) or 20 s passed.
  testing::AssertionResult AwaitText(const std::string& text, std::string* pane) const {
    return support::WaitFor(
        "\"" + text + "\" on the pane",
        [&] {
          return Run({"capture-pane", "-p", "-t", "kw"}, pane) == 0 &&
                 pane->find(text) != std::string::npos;
        },
        20000, 100);
  }
  ~Tmux() { Run({"kill-server"}); }
};

TEST_F(KwWindow, KeyboardTestInATerminalThenThePicture) {
  if (RunCommand({"tmux", "-V"}, WindowEnvironment(), 10000) != 0)
    GTEST_SKIP() << "tmux is not installed";
  const Tmux tmux{folder.dir + "/tmux.socket"};
  // The command's exit code stays on the pane after it ends.
  const std::string command = "cd '" + folder.dir + "' && '" + support::BuiltProgram("kw8") +
                              "' '&' pic; echo \"exit=$?\"; sleep 60";
  ASSERT_EQ(tmux.Run({"new-session", "-d", "-s", "kw", "-x", "80", "-y", "25", command}), 0);
  std::string pane;
  ASSERT_TRUE(tmux.AwaitText("Test de clavier:", &pane)) << pane;
  ASSERT_EQ(tmux.Run({"send-keys", "-t", "kw", "a"}), 0);
  ASSERT_TRUE(tmux.AwaitText("AL=97,AH=30", &pane)) << pane;
  ASSERT_EQ(tmux.Run({"send-keys", "-t", "kw", "Enter"}), 0);
  ASSERT_TRUE(tmux.AwaitText("AL=13,AH=28", &pane)) << pane;
  ASSERT_EQ(tmux.Run({"send-keys", "-t", "kw", "Escape"}), 0);
  // Esc ends the test; the picture follows in its window, and 2 is kw8's.
  const std::string window = FindWindow("KW");
  ASSERT_FALSE(window.empty()) << "the picture's window did not appear";
  ASSERT_TRUE(Keys(window, {"key", "2"}));
  EXPECT_TRUE(tmux.AwaitText("exit=2", &pane)) << pane;
  EXPECT_EQ(pane.find("AL=27"), std::string::npos) << "Esc is not shown";
}

}  // namespace
}  // namespace xserver_test
