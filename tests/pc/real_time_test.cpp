// SPDX-License-Identifier: MIT
// The real-time clock of the window: the program's time moves only in its
// waits, and the host's input reaches the program at the start of the next
// retrace inside a wait, the moment a key script names. Each case plays a
// program's waits against a host clock of the test's own, with keys that
// arrive at given host times, the way the window's Sleep steps the clock.
#include "pc/real_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/backend.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/playback.h"
#include "pc/recording.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

using pc::detail::RetraceStart;
constexpr uint64_t kMs = 1000000;
constexpr uint64_t kForever = pc::detail::kForever;

struct Arrival {
  uint64_t host;    // when the host hands it over
  const char* key;  // nullptr: a close request
  bool down;
};

// One wait of the program: after `work` ns of the host's time since the
// last one, until `deadline` (kForever: a key wait).
struct Wait {
  uint64_t work;
  uint64_t deadline;
  bool wake_on_input;
};

struct Seen {
  uint8_t byte;
  uint64_t time;  // the program's clock when its handler got the byte
  bool operator==(const Seen&) const = default;
};

struct Host {
  pc::detail::RealTimeClock clock;
  uint64_t now = 0;
  std::vector<Arrival> arrivals;
  size_t next = 0;
};

Host* g_host = nullptr;
std::vector<Seen> g_seen;

void Handler() {
  g_seen.push_back({pc::ReadKeyboardPort(), g_host->clock.now});
}

// The window's Sleep in miniature: step the clock to the host's time, take
// what arrived, and let the host's time run to the next step or arrival.
void Sleep(Host* host, uint64_t deadline, bool wake_on_input) {
  for (;;) {
    if (host->now > 3600 * pc::detail::kNanoseconds) {
      ADD_FAILURE() << "a wait with nothing to end it";
      return;
    }
    const bool over = pc::detail::RunClock(&host->clock, host->now, deadline, wake_on_input);
    while (host->next < host->arrivals.size() && host->arrivals[host->next].host <= host->now) {
      const Arrival& a = host->arrivals[host->next++];
      if (a.key == nullptr) {
        pc::detail::HoldClose();
      } else {
        pc::detail::HoldKey(pc::detail::KeyFromName(a.key), a.down);
      }
    }
    if (over) return;
    uint64_t until = pc::detail::NextClockStep(host->clock, deadline);
    if (host->next < host->arrivals.size())
      until = std::min(until, host->arrivals[host->next].host);
    host->now = std::max(host->now, until);
  }
}

// Plays the waits; the bytes the program got, and its clock after each wait.
std::vector<Seen> Play(Host* host, const std::vector<Wait>& waits, std::vector<uint64_t>* ends) {
  pc_test::FreshMachine();
  g_host = host;
  g_seen.clear();
  pc::SetKeyboardVector(Handler);
  for (const Wait& w : waits) {
    host->now += w.work;
    Sleep(host, w.deadline, w.wake_on_input);
    ends->push_back(host->clock.now);
  }
  pc::SetKeyboardVector(nullptr);
  return g_seen;
}

TEST(RealTime, InputReachesTheProgramAtTheNextRetraceInsideAWait) {
  const uint64_t r1 = RetraceStart(1), r2 = RetraceStart(2), r4 = RetraceStart(4),
                 r5 = RetraceStart(5), r6 = RetraceStart(6);
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    std::vector<Wait> waits;
    std::vector<Seen> seen;
    std::vector<uint64_t> ends;
  };
  const Case cases[] = {
      {"a frame wait gets the key of its frame at its end",
       {{5 * kMs, "A", true}},
       {{0, r1, false}},
       {{0x1E, r1}},
       {r1}},
      {"a delay that ends before the retrace leaves the key to the next wait",
       {{2 * kMs, "A", true}},
       {{0, 9 * kMs, false}, {0, r1, false}},
       {{0x1E, r1}},
       {9 * kMs, r1}},
      {"a key wait ends at the retrace that brings the key, not when it came",
       {{20 * kMs, "A", true}},
       {{0, kForever, true}},
       {{0x1E, r2}},
       {r2}},
      {"a tap inside one frame: the release waits for the next retrace",
       {{3 * kMs, "Space", true}, {4 * kMs, "Space", false}},
       {{0, kForever, true}, {0, kForever, true}},
       {{0x39, r1}, {0xB9, r2}},
       {r1, r2}},
      {"two keys of one frame come together, in the order they came",
       {{3 * kMs, "A", true}, {5 * kMs, "B", true}, {6 * kMs, "A", false}},
       {{0, r1, false}, {0, r2, false}},
       {{0x1E, r1}, {0x30, r1}, {0x9E, r2}},
       {r1, r2}},
      {"a grey key's bytes stay together",
       {{3 * kMs, "Left", true}},
       {{0, r1, false}},
       {{0xE0, r1}, {0x4B, r1}},
       {r1}},
      // The program worked 60 ms: its clock is still at 0, and it passes
      // every retrace on the way to its deadline in turn; what came
      // meanwhile goes at the next retrace of its next wait.
      {"a program behind the host passes the retraces gone by",
       {{1 * kMs, "A", true}},
       {{60 * kMs, r4, false}, {0, r5, false}},
       {{0x1E, r5}},
       {r4, r5}},
      {"behind the host, a key wait passes them too, then gets the key",
       {{1 * kMs, "A", true}, {2 * kMs, "A", false}},
       {{60 * kMs, kForever, true}, {0, kForever, true}},
       {{0x1E, r5}, {0x9E, r6}},
       {r5, r6}},
      {"a close request without a close handler is Esc, at the retrace",
       {{7 * kMs, nullptr, false}},
       {{0, kForever, true}},
       {{0x01, r1}, {0x81, r1}},
       {r1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host host;
    host.arrivals = c.arrivals;
    std::vector<uint64_t> ends;
    const std::vector<Seen> seen = Play(&host, c.waits, &ends);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(ends, c.ends);
    EXPECT_FALSE(pc::detail::InputHeld());
  }
}

// While a recording plays, the program gets the recording's keys at their
// retraces and none of the player's, whose Esc (a press, not its release)
// ends the replay as a close request: with no close handler, Esc.
void PlayOverThePlayersKeys(const std::string& path) {
  pc_test::SetEnv("PCHOST_VIDEO", "window");
  pc_test::SetEnv("PCHOST_PLAY", path);
  pc_test::ReloadSettings();
  pc::detail::StartPlayback();
  Host host;
  host.arrivals = {{1 * kMs, "A", true},     {2 * kMs, "A", false},   {30 * kMs, "Esc", false},
                   {31 * kMs, "Down", true}, {80 * kMs, "Esc", true}, {81 * kMs, "Esc", false}};
  std::vector<uint64_t> ends;
  const std::vector<Seen> seen =
      Play(&host, {{0, kForever, true}, {0, kForever, true}, {0, kForever, true}}, &ends);
  const std::vector<Seen> expected = {{0x30, RetraceStart(3)},
                                      {0xB0, RetraceStart(4)},
                                      {0x01, RetraceStart(6)},
                                      {0x81, RetraceStart(6)}};
  const bool right = seen == expected && !pc::detail::InputHeld();
  for (const Seen& s : seen)
    std::fprintf(stderr, "%02X at %llu\n", s.byte, static_cast<unsigned long long>(s.time));
  std::exit(right ? 0 : 1);
}

TEST(RealTimeDeathTest, APlayedRecordingTakesNoneOfThePlayersKeysButEsc) {
  const std::string path = pc_test::TempDir() + "played.keys";
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("# PCHOST_CLOCK=08:00:00.00\n@3 press B\n@4 release B\n", file);
  std::fclose(file);
  EXPECT_EXIT(PlayOverThePlayersKeys(path), testing::ExitedWithCode(0), "");
}

TEST(RealTime, TheProgramNeverSeesTimeItSpentBeyondAFrame) {
  struct Case {
    uint64_t program_at, host_at;
    uint64_t dropped;
  };
  const uint64_t frame = RetraceStart(1);
  const Case cases[] = {
      {0, 0, 0},
      {RetraceStart(3), RetraceStart(3) + 2 * kMs, 0},  // caught up in its next wait
      {RetraceStart(3), RetraceStart(3) + frame, 0},
      {RetraceStart(3), RetraceStart(3) + frame + 1, frame + 1},
      {RetraceStart(3), RetraceStart(3) + 900 * kMs, 900 * kMs},  // a long decode
  };
  for (const Case& c : cases) {
    pc::detail::RealTimeClock clock;
    clock.now = c.program_at;
    EXPECT_EQ(pc::detail::ExcessLag(clock, c.host_at), c.dropped) << c.host_at - c.program_at;
  }
}

TEST(RealTime, TheRecordingNamesEachEventWithTheRetraceThatDeliveredIt) {
  const std::string path = pc_test::TempDir() + "game.keys";
  pc_test::SetEnv("PCHOST_CLOCK", "10:20:30.40");
  pc_test::SetEnv("PCHOST_RECORD", path);
  pc_test::ReloadSettings();
  pc::detail::StartRecording("a window");
  Host host;
  host.arrivals = {{3 * kMs, "P", true},       {4 * kMs, "P", false},
                   {20 * kMs, "Left", true},   {400 * kMs, "Left", true},  // the keyboard's repeat
                   {500 * kMs, "Left", false}, {501 * kMs, nullptr, false}};
  std::vector<uint64_t> ends;
  Play(
      &host,
      {{0, kForever, true}, {0, kForever, true}, {0, kForever, true}, {0, RetraceStart(36), false}},
      &ends);
  pc::detail::StopRecording();
  pc_test::SetEnv("PCHOST_RECORD", "");
  pc_test::SetEnv("PCHOST_CLOCK", "");
  pc_test::ReloadSettings();
  EXPECT_EQ(support::ReadFile(path),
            "# recorded in a window: program \"pc_tests\", parameters \"\", PCHOST_ADAPTER=vga\n"
            "# PCHOST_CLOCK=10:20:30.40\n"
            "@1 press P\n"
            "@2 release P\n"
            "@2 press Left\n"
            "@29 press Left\n"
            "@36 release Left\n"
            "@36 close\n");
}

}  // namespace
