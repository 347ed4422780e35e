// SPDX-License-Identifier: MIT
// The speaker as a player hears it: VORBLIX in a window on a private X
// server, its sound captured by SDL's disk audio driver, blocks dropped until
// one lands (the 55 Hz click) and a line of three vanishes (the 110 Hz
// click); each click must be about one frame (1/70 s) long.
//
// The capture's format: the disk driver has no hardware to adapt to, so it
// opens the device with the format the layer asks for, unchanged (signed
// 16-bit samples in the machine's byte order, one channel, 44,100 per
// second), and writes every buffer the layer's callback fills to the file as
// it stands, with no header, pacing itself by sleeping one buffer's time
// after each. The measured frequencies confirm it: a half period of the
// 110 Hz tone is 200.5 samples only at 44,100 samples a second.
//
// The blocks are dealt from a seed taken from the time of day, so the
// program runs with its wall clock frozen (libfaketime) at a time whose
// first three blocks, all dropped into the middle column, are of one colour;
// its monotonic clock, which paces the frames and the sound, runs freely.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tests/support/clicks.h"
#include "tests/support/close_request.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/terminal_run.h"
#include "tests/support/x_display.h"

namespace sound_test {
namespace {

using support::Click;
using support::FindClicks;
using support::ReadSamples;

constexpr int kRate = 44100;
// Blocks of the frozen time 09:01:14.00: the third lands on two of its
// colour in the middle column (the same deal as a headless run with
// PCHOST_CLOCK=09:01:13.90, whose seed is taken 100 ms in).
constexpr const char* kFrozenTime = "2026-01-01 09:01:14";

const Click* FindTone(const std::vector<Click>& clicks, double hertz) {
  for (const Click& click : clicks) {
    if (click.hertz > hertz * 0.97 && click.hertz < hertz * 1.03) return &click;
  }
  return nullptr;
}

TEST(SpeakerCapture, LandingAndVanishingClicksLastAFrame) {
  std::string error;
  if (support::TestDisplay(&error).empty()) {
    GTEST_SKIP() << "no X server for the window run: " << error;
  }
  if (SANITIZED) {
    GTEST_SKIP() << "libfaketime deadlocks at start-up under the sanitizers' runtime: the capture "
                    "runs in the plain build only";
  }
  if (std::string(FAKETIME_LIBRARY).empty()) {
    GTEST_SKIP() << "libfaketime is not installed (Debian package faketime): the blocks of a "
                    "window run cannot be dealt the same way every time";
  }
  // Whatever ends the test: the game stopped, its folder removed.
  const support::TempFolder folder("sound");
  const std::string& dir = folder.dir;
  ASSERT_FALSE(dir.empty());
  struct Stop {
    pid_t running = -1;
    ~Stop() {
      if (running > 0) kill(running, SIGKILL);
    }
  } stop;
  support::CopyProgram(VORBLIX, dir + "/vorblix");
  const std::string capture = dir + "/speaker.raw";
  const std::vector<std::string> env = support::WindowEnvironment({
      {"SDL_AUDIODRIVER", "disk"},
      {"SDL_DISKAUDIOFILE", capture},
      {"TZ", "UTC"},
      {"FAKETIME", kFrozenTime},
      {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
      {"LD_PRELOAD", FAKETIME_LIBRARY},
      // The sanitizer's runtime would refuse to start behind a preloaded library.
      {"ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0"},
  });

  const auto started = std::chrono::steady_clock::now();
  // In its folder, so that its score file lands there.
  support::TerminalRun game;
  ASSERT_TRUE(support::StartOnTerminal({dir + "/vorblix"}, env, dir, &game));
  stop.running = game.pid;
  const std::string window = support::FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty()) << "no window";
  EXPECT_TRUE(support::Keys(window, {"key", "space"}));  // past the instructions
  std::vector<Click> clicks;
  // The driver's pace: samples written against the time they took.
  size_t first_size = 0, last_size = 0;
  auto first_time = std::chrono::steady_clock::now(), last_time = first_time;
  for (int drop = 0; drop < 8; ++drop) {
    support::Pump(&game, 300);
    EXPECT_TRUE(support::Keys(window, {"key", "space"}));
    // The fall, the landing and, for a line, the 30 frames of vanishing.
    support::Pump(&game, 900);
    const std::vector<int16_t> so_far = ReadSamples(capture);
    if (first_size == 0) {
      first_size = so_far.size();
      first_time = std::chrono::steady_clock::now();
    }
    last_size = so_far.size();
    last_time = std::chrono::steady_clock::now();
    clicks = FindClicks(so_far, kRate);
    if (FindTone(clicks, 55) && FindTone(clicks, 110)) break;
  }
  EXPECT_TRUE(support::RequestClose(window));
  struct termios after {};
  EXPECT_EQ(support::Finish(&game, 30000, &after), 0);
  stop.running = -1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::vector<int16_t> samples = ReadSamples(capture);
  clicks = FindClicks(samples, kRate);

  for (const Click& click : clicks) {
    std::cout << "click at sample " << click.start << ": " << click.hertz << " Hz, " << click.length
              << " samples (" << click.length * 1000.0 / kRate << " ms)\n";
  }
  const double paced = std::chrono::duration<double>(last_time - first_time).count();
  const double pace = paced > 0.5 ? static_cast<double>(last_size - first_size) / paced : kRate;
  std::cout << samples.size() << " samples captured in a run of " << seconds << " s; " << pace
            << " samples a second while playing\n";
  // One 16-bit channel at 44,100 a second: two channels or 32-bit samples
  // would show twice the pace. A driver that sleeps between buffers keeps
  // only roughly to it on a busy machine.
  EXPECT_GT(pace, kRate * 0.6);
  EXPECT_LT(pace, kRate * 1.4);
  // The game's two tones each sound, and their clicks last one frame of the
  // driver's samples: each from its start to the end of its frame, which is
  // shorter when the frame began late on a busy machine (so each within half
  // a frame of it), and typically (the middle length) within a tenth.
  const double frame = pace / 70;
  std::vector<double> lengths;
  for (const double hertz : {55.0, 110.0}) {
    SCOPED_TRACE(hertz);
    ASSERT_NE(FindTone(clicks, hertz), nullptr) << "no click of this frequency";
    for (const Click& click : clicks) {
      if (click.hertz < hertz * 0.97 || click.hertz > hertz * 1.03) continue;
      SCOPED_TRACE(click.start);
      lengths.push_back(static_cast<double>(click.length));
      EXPECT_GT(lengths.back(), frame * 0.5);
      EXPECT_LT(lengths.back(), frame * 1.5);
    }
  }
  std::sort(lengths.begin(), lengths.end());
  EXPECT_NEAR(lengths[lengths.size() / 2], frame, frame * 0.1);
}

}  // namespace
}  // namespace sound_test
