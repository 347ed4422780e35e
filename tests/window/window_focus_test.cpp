// SPDX-License-Identifier: MIT
// The window backend around the focus and beyond the keyboard: the PC
// suspended while its window is left (clock, time of day, speaker, title),
// keys held into the window, the speaker's volume, a gamepad through SDL's
// virtual joystick, and the line said when there is no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/clicks.h"
#include "tests/support/files.h"
#include "tests/window/probe_fixture.h"

namespace window_test {
namespace {

class WindowFocus : public WindowBackend {};

using support::Focus;
using support::TitleBecomes;
using support::TitleOf;

TEST_F(WindowFocus, LeftWindowStopsThePcsClockAndSpeaker) {
  const support::TempFolder folder("focus_test");
  ASSERT_FALSE(folder.dir.empty());
  const std::string capture = folder.dir + "/speaker.raw";
  Probe probe;
  StartWithOutput({PROBE, "tone", "2500"},
                  Env(nullptr, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}}),
                  &probe);
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  SendKeys(window, {"key", "s"});  // 2.5 s of the PC's time with a tone begin
  ASSERT_TRUE(probe.Says("tone on"));
  ASSERT_TRUE(FocusElsewhere());
  EXPECT_TRUE(TitleBecomes(window, "pcwindowprobe (paused)")) << TitleOf(window);
  // A deliberate hold: the time away, which the host's time must show and
  // the PC's must not.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(Focus(window));
  EXPECT_TRUE(TitleBecomes(window, "pcwindowprobe")) << TitleOf(window);

  // "host_ms pc_ms hundredths": the delay took its 2.5 s of the PC's time
  // (its ticks and its time of day alike), and the host's time more by
  // about the 1.5 s away.
  std::istringstream times(probe.Line());
  long host = -1, pc = -1, day = -1;
  times >> host >> pc >> day;
  EXPECT_EQ(WaitExit(probe.pid, 20000), 0);
  EXPECT_GE(pc, 2500 - 60);  // the tick count's steps are 55 ms
  EXPECT_LE(pc, 2500 + 60);
  EXPECT_GE(day, 250);
  EXPECT_LE(day, 253);
  EXPECT_GE(host - 2500, 1000) << "host " << host << " ms";

  // The tone, a silence of about the time away, the tone again.
  const std::vector<support::Click> clicks =
      support::FindClicks(support::ReadSamples(capture), 44100);
  ASSERT_EQ(clicks.size(), 2u) << "the tone, broken once";
  const size_t silence = clicks[1].start - (clicks[0].start + clicks[0].length);
  EXPECT_GE(silence, 44100u) << "samples of silence";
  EXPECT_LE(silence, 44100u * 4) << "samples of silence";
  EXPECT_NEAR(clicks[0].hertz, 440, 10);
  EXPECT_NEAR(clicks[1].hertz, 440, 10);
}

TEST_F(WindowFocus, VolumeSetsTheSpeakersLoudness) {
  struct Case {
    const char* volume;  // "" for the default
    int peak;            // the largest sample; 0: the device was never opened
  };
  const Case cases[] = {{"", 6000}, {"25", 3000}, {"100", 12000}, {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    const support::TempFolder folder("focus_test");
    ASSERT_FALSE(folder.dir.empty());
    const std::string capture = folder.dir + "/speaker.raw";
    Environment extra = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}};
    if (*c.volume) extra.emplace_back("PCHOST_VOLUME", c.volume);
    const pid_t probe = Spawn({PROBE, "tone", "300"}, Env(nullptr, extra));
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    SendKeys(window, {"key", "s"});
    EXPECT_EQ(WaitExit(probe, 20000), 0);
    int peak = 0;
    for (int16_t s : support::ReadSamples(capture))
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_EQ(peak, c.peak);
    if (c.peak == 0) {
      EXPECT_FALSE(std::filesystem::exists(capture));
    }
  }
}

TEST_F(WindowFocus, KeysHeldIntoTheWindowGiveNothing) {
  // "key" ends with the first make code it gets, modifiers included. Shift
  // is the key SDL itself reports pressed when the focus comes; Esc, held
  // long enough, comes as the X server's repeat.
  struct Case {
    const char* key;
    int held_ms;  // before the focus comes
  };
  const Case cases[] = {{"shift", 200}, {"Escape", 900}, {"Return", 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const pid_t probe = StartProbe("key");
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(FocusElsewhere());
    ASSERT_EQ(RunCommand({"xdotool", "keydown", c.key}, Env(), 10000), 0);
    // Deliberate holds: the key held so long before the focus comes, and
    // on into the window while the host repeats it.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.held_ms));
    ASSERT_TRUE(Focus(window));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(RunCommand({"xdotool", "keyup", c.key}, Env(), 10000), 0);
    SendKeys(window, {"key", "a"});
    EXPECT_EQ(WaitExit(probe, 20000), 0x1E);
  }
}

TEST_F(WindowFocus, GamepadControlsHoldTheProgramsKeys) {
  // The phases of the probe's "pad" (window_probe.cpp), with the clock
  // running while the window is left, so that the probe can go on.
  Probe probe;
  StartWithOutput({PROBE, "pad"}, Env(nullptr, {{"PCHOST_FOCUS_PAUSE", "0"}}), &probe);
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Focus(window));
  const std::string first = probe.Line();
  // A: Space; the D-pad's left: Left with the PC's repeats; the stick left,
  // then across to the right; B and Back: one Esc; Start: P; X nothing;
  // the D-pad's right, released when the pad is pulled out.
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      first, "1 39 B9 E0 4B( E0 4B){1,5} E0 CB E0 4B E0 CB E0 4D E0 CD 01 81 19 99 E0 4D E0 CD"))
      << first;
  ASSERT_TRUE(FocusElsewhere());
  EXPECT_EQ(probe.Line(), "2");  // a pad does nothing while the window is left
  ASSERT_TRUE(Focus(window));
  EXPECT_EQ(probe.Line(), "3 39 B9");  // A held from then gives nothing; pressed anew, Space
  EXPECT_EQ(WaitExit(probe.pid, 20000), 0);
}

TEST(WindowBackendWithoutDisplay, SaysHowToRunWithoutOne) {
  // The adapter counts as absent; standard error has the layer's one line.
  std::string said;
  const std::string command = std::string(PROBE) + " adapter 2>&1 >/dev/null";
  EXPECT_EQ(RunCommand({"/bin/sh", "-c", command},
                       ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}}),
                       20000, &said),
            0);
  EXPECT_EQ(said, "pc: no display could be opened; PCHOST_VIDEO=headless runs without one\n");
}

}  // namespace
}  // namespace window_test
