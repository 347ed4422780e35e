// SPDX-License-Identifier: MIT
// The window backend end to end: the probe program on a private X server,
// keys sent the way a user's keyboard sends them (XTEST through xdotool),
// and the window manager's close request.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/window_shot.h"
#include "tests/window/probe_fixture.h"

#ifdef HAVE_XLIB
#include <X11/Xlib.h>

#include "tests/support/close_request.h"
#endif

namespace window_test {
namespace {

TEST_F(WindowBackend, KeyReachesTheKeyboardHandler) {
  struct Case {
    const char* mode;
    std::vector<std::string> keys;
    int exit_code;
  } cases[] = {
      {"key", {"key", "a"}, 0x1E},
      {"key", {"key", "Left"}, 0x4B},  // a grey key: E0h, then its code
      // Alt+Enter toggles full screen; the program sees the Alt, not the Enter.
      {"nomod", {"key", "--delay", "100", "alt+Return", "Escape"}, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    const pid_t probe = StartProbe(c.mode);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << "the probe's window did not appear";
    SendKeys(window, c.keys);
    EXPECT_EQ(WaitExit(probe, 20000), c.exit_code);
  }
}

TEST_F(WindowBackend, PictureReachesTheWindowInTheMonitorShape) {
  // "show" never waits: what it drew reaches the window through the port
  // polls. "still" waits for its key at once after drawing, before any
  // retrace could show it. PCHOST_SCALE=2 gives 640 x 480. By default, on this 1280 x 1024
  // screen, 3 x 320 by 3 x 240: the 200 rows stretched to 720 (red rows 0-99
  // above y = 360). Made wider, as a wide full screen is: the largest 4:3
  // picture, 933 x 700, between bars.
  struct Case {
    const char* mode;
    const char* size;   // "" or what the window is resized to
    const char* scale;  // PCHOST_SCALE, or null
    int width, height;
    struct Point {
      int x, y;
      uint32_t rgb;
    } points[6];
  } cases[] = {
      {"show",
       "",
       "2",
       640,
       480,
       {{0, 0, 0xFF0000},
        {639, 230, 0xFF0000},
        {320, 250, 0x0000FF},
        {639, 479, 0x0000FF},
        {0, 100, 0xFF0000},
        {320, 400, 0x0000FF}}},
      {"show",
       "",
       nullptr,
       960,
       720,
       {{0, 0, 0xFF0000},
        {959, 350, 0xFF0000},
        {480, 370, 0x0000FF},
        {959, 719, 0x0000FF},
        {0, 200, 0xFF0000},
        {480, 600, 0x0000FF}}},
      {"still",
       "",
       nullptr,
       960,
       720,
       {{0, 0, 0xFF0000},
        {959, 350, 0xFF0000},
        {480, 370, 0x0000FF},
        {959, 719, 0x0000FF},
        {0, 200, 0xFF0000},
        {480, 600, 0x0000FF}}},
      {"show",
       "1100 700",
       nullptr,
       1100,
       700,
       {{40, 350, 0x000000},
        {90, 100, 0xFF0000},
        {550, 340, 0xFF0000},
        {550, 360, 0x0000FF},
        {1010, 600, 0x0000FF},
        {1060, 350, 0x000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.size + (c.scale ? " scale " : "") +
                 (c.scale ? c.scale : ""));
    const pid_t probe = StartProbe(c.mode, c.scale);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    if (*c.size) {
      const std::string size = c.size;
      ASSERT_EQ(RunCommand({"xdotool", "windowsize", window, size.substr(0, size.find(' ')),
                            size.substr(size.find(' ') + 1)},
                           Env(), 10000),
                0);
    }
    support::Shot shot;
    EXPECT_TRUE(support::ShotUntil(
        window,
        [&](const support::Shot& s) {
          if (s.width != c.width || s.height != c.height) return false;
          for (const auto& p : c.points) {
            if (s.at(p.x, p.y) != p.rgb) return false;
          }
          return true;
        },
        20000, &shot))
        << "the picture in the window's layout did not come";
    EXPECT_EQ(shot.width, c.width);
    EXPECT_EQ(shot.height, c.height);
    for (const auto& p : c.points) {
      if (shot.width == c.width && shot.height == c.height) {
        EXPECT_EQ(shot.at(p.x, p.y), p.rgb) << "at " << p.x << "," << p.y;
      }
    }
    SendKeys(window, {"key", "a"});
    EXPECT_EQ(WaitExit(probe, 20000), 0x1E);
  }
}

TEST_F(WindowBackend, HeldKeyRepeatsAtThePcRate) {
  const pid_t probe = StartProbe("repeat");
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  SendKeys(window, {"keydown", "a"});
  // A deliberate hold: the time the typematic is measured over.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(RunCommand({"xdotool", "keyup", "a"}, Env(), 10000), 0);
  // The press, then repeats at 0.5 s and every 1/10.9 s: 12 in 1.5 s. The X
  // server's own autorepeat would add about 20 more.
  const int makes = WaitExit(probe, 20000);
  EXPECT_GE(makes, 10);
  EXPECT_LE(makes, 14);
}

#ifdef HAVE_XLIB

TEST_F(WindowBackend, ClosingTheWindowIsACloseRequest) {
  // With a close handler the program ends its own way; without one the
  // close is an Esc key. SIGTERM is the same request, and must end the
  // window's key wait too.
  struct Case {
    const char* mode;
    int signal_number;  // 0: the close button
    int exit_code;
  } cases[] = {{"close", 0, 77}, {"key", 0, 0x01}, {"close", SIGTERM, 77}, {"key", SIGINT, 0x01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.signal_number));
    Probe probe;
    StartTellingProbe(c.mode, &probe);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    if (c.signal_number) {
      // The signal is meant for the window's key wait, so it comes once the
      // probe has reached it.
      ASSERT_TRUE(probe.Says("waiting for a key"));
      kill(probe.pid, c.signal_number);
    } else {
      ASSERT_TRUE(support::RequestClose(window));
    }
    EXPECT_EQ(WaitExit(probe.pid, 20000), c.exit_code);
  }
}

TEST_F(WindowBackend, FocusLossReleasesHeldKeys) {
  const pid_t probe = StartProbe("repeat");
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  SendKeys(window, {"keydown", "a"});
  Display* x = XOpenDisplay(support::TestDisplay().c_str());
  ASSERT_NE(x, nullptr);
  XSetInputFocus(x, None, RevertToNone, CurrentTime);  // the keyboard goes elsewhere
  XCloseDisplay(x);
  // The break code ends the probe's count: the press, and a repeat or two at most.
  const int makes = WaitExit(probe, 10000);
  RunCommand({"xdotool", "keyup", "a"}, Env(), 10000);
  EXPECT_GE(makes, 1);
  EXPECT_LE(makes, 3);
}
#endif

TEST_F(WindowBackend, ClosedStandardDescriptorIsDevNull) {
  // Started with descriptor 0, 1 or 2 closed, the program finds /dev/null
  // there, not the display's connection: the BIOS key read (no terminal:
  // the text screen's window opens for it) takes Esc from the window,
  // nothing is written into the connection, and the window's keys come.
  for (const int closed : {0, 1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(closed) + " closed");
    const pid_t bios = Spawn({PROBE, "bios"}, Env(), {.closed = closed});
    const std::string text_window = FindWindow();
    ASSERT_FALSE(text_window.empty()) << "the key read opened no window";
    SendKeys(text_window, {"key", "Escape"});
    EXPECT_EQ(WaitExit(bios, 20000), 0);
    const pid_t probe = Spawn({PROBE, "key"}, Env(), {.closed = closed});
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << "the probe's window did not appear";
    const std::string link = "/proc/" + std::to_string(probe) + "/fd/" + std::to_string(closed);
    char target[64] = {};
    EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");
    SendKeys(window, {"key", "a"});
    EXPECT_EQ(WaitExit(probe, 20000), 0x1E);
  }
}

TEST(WindowBackendWithoutDisplay, AdapterCountsAsAbsent) {
  const std::vector<std::string> env =
      ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(RunCommand({PROBE, "adapter"}, env, 20000), 0);
}

}  // namespace
}  // namespace window_test
