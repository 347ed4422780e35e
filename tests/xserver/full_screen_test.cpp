// SPDX-License-Identifier: MIT
// Full screen in a real X server, the way KW shows a menu by default: on a
// bare server (a kiosk) the window covers the screen by itself, under a
// window manager the manager makes it do so; either way the picture is whole
// in its 4:3 rectangle between black bars, Alt+Enter goes to a window and
// back, and where no renderer can be made the picture still shows.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

using support::WaitExit;

// The cases run on a bare server first, then with openbox managing it.
constexpr bool kManaged[] = {false, true};

const char* Screen(bool managed) {
  return managed ? "under openbox" : "without a window manager";
}

class FullScreen : public XServerTest {
 protected:
  void UsePicture(const std::string& fixture) {
    support::WriteFile(folder.dir + "/pic.gif",
                       support::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/" + fixture));
  }
  Folder folder;
};

TEST_F(FullScreen, ThePictureIsWholeInEveryMode) {
  // 100 x 50 in mode 13h (each pixel 4 x 4.8 on the screen) and a picture
  // too big for every mode, clipped to mode 105h's 1024 x 768 (stretched by
  // 1.25, pixels blended at their edges).
  for (bool managed : kManaged) {
    SCOPED_TRACE(Screen(managed));
    WindowManager manager;
    std::string why;
    if (managed && !manager.Start(&why)) GTEST_SKIP() << why;
    for (const char* fixture : {"kw_small.gif", "kw_huge.gif"}) {
      SCOPED_TRACE(fixture);
      UsePicture(fixture);
      support::IndexedImage snap;
      ASSERT_TRUE(HeadlessPicture(folder.dir, &snap, &why)) << why;
      const pid_t kw = StartIn(folder.dir, {support::BuiltProgram("kw"), "pic"});
      const std::string window = FindWindow("KW");
      ASSERT_FALSE(window.empty())
          << "KW's window did not appear; ended with " << WaitExit(kw, 1000);
      EXPECT_TRUE(AwaitWholePicture(snap, &why)) << why;
      ASSERT_TRUE(Keys(window, {"key", "Escape"}));
      EXPECT_EQ(WaitExit(kw, 20000), 0);
    }
  }
}

TEST_F(FullScreen, AltEnterGoesToAWindowAndBack) {
  UsePicture("kw_small.gif");
  support::IndexedImage snap;
  std::string why;
  ASSERT_TRUE(HeadlessPicture(folder.dir, &snap, &why)) << why;
  for (bool managed : kManaged) {
    SCOPED_TRACE(Screen(managed));
    WindowManager manager;
    if (managed && !manager.Start(&why)) GTEST_SKIP() << why;
    const pid_t kw = StartIn(folder.dir, {support::BuiltProgram("kw"), "pic"});
    const std::string window = FindWindow("KW");
    ASSERT_FALSE(window.empty()) << "ended with " << WaitExit(kw, 1000);
    EXPECT_TRUE(AwaitWholePicture(snap, &why)) << "at the start: " << why;

    // A window of scale 3, 960 x 720, the picture filling it.
    ASSERT_TRUE(Keys(window, {"key", "alt+Return"}));
    Shot shot;
    Comparison result;
    EXPECT_TRUE(ShotUntil(
        window,
        [&](const Shot& s) {
          if (s.width != 960 || s.height != 720) return false;
          result = Compare(s, snap, {{0, 0, 319, 199}}, [](uint8_t) { return true; });
          return result.exact_wrong == 0 && result.exact_checked > 50000;
        },
        20000, &shot))
        << shot.width << " x " << shot.height << ", " << result.exact_wrong << " of "
        << result.exact_checked << " differ; first " << result.first_wrong;

    ASSERT_TRUE(Keys(window, {"key", "alt+Return"}));
    EXPECT_TRUE(AwaitWholePicture(snap, &why)) << "back in full screen: " << why;
    // Alt+Enter is the layer's: KW is still waiting for its key.
    ASSERT_TRUE(Keys(window, {"key", "Escape"}));
    EXPECT_EQ(WaitExit(kw, 20000), 0);
  }
}

TEST_F(FullScreen, APictureWithoutARenderer) {
  // Under a 150 MB address space the GL driver cannot load: SDL_RENDER_DRIVER
  // makes the program try it anyway (as a machine whose GL looks fast would),
  // and the picture must come through the window's own surface with one
  // line said. Left to itself, on a server that offers no direct rendering,
  // the program does not try GL at all and says nothing.
  if (SANITIZED) GTEST_SKIP() << "the sanitizers' runtime does not start in 150 MB";
  UsePicture("kw_small.gif");
  support::IndexedImage snap;
  std::string why;
  ASSERT_TRUE(HeadlessPicture(folder.dir, &snap, &why)) << why;
  struct Case {
    const char* render_driver;  // SDL_RENDER_DRIVER, or none
    const char* said;           // standard error, as a pattern
  } cases[] = {
      {"opengl", "pc: no renderer \\(.+\\); the picture is drawn in software\n"},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.render_driver ? c.render_driver : "no renderer named");
    support::Environment env;
    if (c.render_driver) env.push_back({"SDL_RENDER_DRIVER", c.render_driver});
    const pid_t kw = StartIn(folder.dir,
                             {"/bin/sh", "-c", "ulimit -v 150000 && exec \"$@\" 2>stderr.txt", "sh",
                              support::BuiltProgram("kw"), "pic"},
                             env);
    const std::string window = FindWindow("KW");
    ASSERT_FALSE(window.empty()) << "ended with " << WaitExit(kw, 1000) << ": "
                                 << support::ReadFile(folder.dir + "/stderr.txt");
    EXPECT_TRUE(AwaitWholePicture(snap, &why)) << why;
    ASSERT_TRUE(Keys(window, {"key", "Escape"}));
    EXPECT_EQ(WaitExit(kw, 20000), 0);
    const std::string said = support::ReadFile(folder.dir + "/stderr.txt");
    EXPECT_TRUE(std::regex_match(said, std::regex(c.said))) << said;
  }
}

}  // namespace
}  // namespace xserver_test
