// SPDX-License-Identifier: MIT
// The real-time backends' input policy without a window or a page: host key
// events (as SDL or a browser reports them) go in, and the bytes the program
// gets at the next retraces come out; the host's clock with its suspensions
// and the time the program never saw.
#include "pc/real_time_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/backend.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/real_time.h"
#include "tests/pc/machine_fixture.h"

namespace {

using pc::detail::HostKeyEvent;
using pc::detail::KeyOutcome;
// The times handed to the input and clock calls are in nanoseconds, so the tests write them as
// milliseconds times this.
constexpr uint64_t kMs = 1000000;

// The bytes of everything held so far, delivered at the retraces after it.
std::vector<uint8_t> Delivered() {
  // A default clock run past twenty retraces leaves ample room for the longest row, which expects
  // four bytes. The check that no input is still held shows that a byte absent from the list was
  // never sent, not merely late. RecordBytes() must have been called first, or nothing is
  // collected.
  pc::detail::RealTimeClock clock;
  pc::detail::RunClock(&clock, pc::detail::RetraceStart(20), pc::detail::kForever, false);
  EXPECT_FALSE(pc::detail::InputHeld());
  return pc_test::ReceivedBytes();
}

enum class Move { kPress, kRelease, kControlPress, kControlRelease, kFocusLost };

// A focus loss has no key, so `key` stays null there. `event` is passed on only for the moves of
// the host's keyboard; the controls' moves ignore it.
struct Step {
  Move move;
  const char* key = nullptr;
  HostKeyEvent event = {};
};

TEST(RealTimeInput, HostKeysBecomeThePcsKeysOnce) {
  const HostKeyEvent repeat = {.repeat = true};
  const HostKeyEvent from_before = {.held_from_before = true};
  const HostKeyEvent alt = {.alt = true};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    // Scan codes as the keyboard port gives them: a release is the press code with bit 7 set, so A
    // is 0x1E down and 0x9E up. Extended keys put 0xE0 before each, so Left is E0 4B, then E0 CB.
    std::vector<uint8_t> bytes;
    int full_screen_toggles = 0;
  };
  // Holders of one key are counted together. With two controls on Space, the first press sends
  // 0x39 and the second nothing; the first release still leaves one holder, the second sends 0xB9,
  // and the surplus third release must neither send a byte nor upset the count.
  const Case cases[] = {
      {"a press and its release", {{Move::kPress, "A"}, {Move::kRelease, "A"}}, {0x1E, 0x9E}},
      {"the host's repeats give nothing (the PC repeats by itself)",
       {{Move::kPress, "A"}, {Move::kPress, "A", repeat}, {Move::kRelease, "A"}},
       {0x1E, 0x9E}},
      {"a second press of a key that is down gives nothing",
       {{Move::kPress, "A"}, {Move::kPress, "A"}},
       {0x1E}},
      {"the release of a key never seen go down gives nothing", {{Move::kRelease, "A"}}, {}},
      {"a key held into the window gives nothing, not even its release",
       {{Move::kPress, "Esc", from_before}, {Move::kRelease, "Esc"}},
       {}},
      {"once let go, that key is the program's again",
       {{Move::kPress, "Esc", from_before}, {Move::kRelease, "Esc"}, {Move::kPress, "Esc"}},
       {0x01}},
      {"Alt+Enter is the host's: neither Enter nor its release reaches the program",
       {{Move::kPress, "LAlt"},
        {Move::kPress, "Enter"},
        {Move::kRelease, "Enter"},
        {Move::kRelease, "LAlt"}},
       {0x38, 0xB8},
       1},
      {"the keypad's Enter with the right Alt too",
       {{Move::kPress, "RAlt"}, {Move::kPress, "KPEnter"}, {Move::kRelease, "KPEnter"}},
       {0xE0, 0x38},
       1},
      {"the host's own Alt state (a page's) makes Alt+Enter",
       {{Move::kPress, "Enter", alt}, {Move::kRelease, "Enter"}},
       {},
       1},
      {"an Alt held into the window makes Alt+Enter",
       {{Move::kPress, "LAlt", from_before}, {Move::kPress, "Enter"}, {Move::kRelease, "Enter"}},
       {},
       1},
      {"Enter alone is the program's",
       {{Move::kPress, "Enter"}, {Move::kRelease, "Enter"}},
       {0x1C, 0x9C}},
      {"the focus's loss releases what is held, and the later release gives nothing",
       {{Move::kPress, "A"}, {Move::kFocusLost}, {Move::kRelease, "A"}},
       {0x1E, 0x9E}},
      {"after the focus's loss an Alt held from before no longer makes Alt+Enter",
       {{Move::kPress, "LAlt", from_before}, {Move::kFocusLost}, {Move::kPress, "Enter"}},
       {0x1C}},
      {"a key held by the keyboard and a control goes up with the last of them",
       {{Move::kPress, "Left"},
        {Move::kControlPress, "Left"},
        {Move::kRelease, "Left"},
        {Move::kControlRelease, "Left"}},
       {0xE0, 0x4B, 0xE0, 0xCB}},
      {"two controls of one key: down with the first, up with the last",
       {{Move::kControlPress, "Space"},
        {Move::kControlPress, "Space"},
        {Move::kControlRelease, "Space"},
        {Move::kControlRelease, "Space"},
        {Move::kControlRelease, "Space"}},
       {0x39, 0xB9}},
      {"the focus's loss releases the controls' keys too",
       {{Move::kControlPress, "Space"}, {Move::kFocusLost}, {Move::kControlRelease, "Space"}},
       {0x39, 0xB9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Some rows end with a key still down, so each row needs both a reset machine and its own
    // HeldKeys; otherwise the next press of that key would count as a second one and give nothing.
    pc_test::FreshMachine();
    pc_test::RecordBytes();
    pc::detail::HeldKeys keys;
    int toggles = 0;
    for (const Step& s : c.steps) {
      const pc::detail::Key key = s.key ? pc::detail::KeyFromName(s.key) : pc::detail::kNoKey;
      switch (s.move) {
        case Move::kPress:
        case Move::kRelease:
          // The comparison is made before the addition, so each event that answers
          // kToggleFullScreen adds one. All events carry time 0, and no repeat is asked for in
          // this loop, so the bytes come from the moves alone.
          toggles += pc::detail::TakeHostKey(&keys, key, s.move == Move::kPress, 0, s.event) ==
                     KeyOutcome::kToggleFullScreen;
          break;
        case Move::kControlPress:
        case Move::kControlRelease:
          pc::detail::TakeControlKey(&keys, key, s.move == Move::kControlPress, 0);
          break;
        case Move::kFocusLost:
          pc::detail::ReleaseHeldKeys(&keys);
          break;
      }
    }
    EXPECT_EQ(Delivered(), c.bytes);
    EXPECT_EQ(toggles, c.full_screen_toggles);
  }
  // The keyboard vector outlasts the test, and the clock test below delivers a key without
  // installing a recorder of its own.
  pc::SetKeyboardVector(nullptr);
}

TEST(RealTimeInput, TheLastKeyPressedRepeatsUntilTheFocusGoes) {
  pc_test::FreshMachine();
  pc_test::RecordBytes();
  pc::detail::HeldKeys keys;
  const pc::detail::Key a = pc::detail::KeyFromName("A");
  EXPECT_EQ(pc::detail::TakeHostKey(&keys, a, true, 10 * kMs, {}), KeyOutcome::kHeld);
  EXPECT_EQ(pc::detail::NextRepeatTime(keys), 10 * kMs + pc::detail::kRepeatDelayNs);
  // The due time itself counts as due: one nanosecond earlier sends nothing, and exactly at it the
  // repeat goes out.
  EXPECT_FALSE(pc::detail::SendDueRepeat(&keys, 10 * kMs + pc::detail::kRepeatDelayNs - 1));
  EXPECT_TRUE(pc::detail::SendDueRepeat(&keys, 10 * kMs + pc::detail::kRepeatDelayNs));
  EXPECT_TRUE(pc::detail::ReleaseHeldKeys(&keys));
  EXPECT_FALSE(pc::detail::ReleaseHeldKeys(&keys));  // nothing is held any more
  // UINT64_MAX stands for no repeat pending, so a caller taking the earliest of several times
  // needs no special case.
  EXPECT_EQ(pc::detail::NextRepeatTime(keys), UINT64_MAX);
  // The press, its one repeat and the release made by the focus loss; the second ReleaseHeldKeys()
  // added nothing.
  EXPECT_EQ(Delivered(), (std::vector<uint8_t>{0x1E, 0x1E, 0x9E}));
  pc::SetKeyboardVector(nullptr);
}

// The host's clock through a run: at each step the host's own clock (`raw`,
// ms from an origin of its own) has come to `at`; the host is left or comes
// back, or the program's wait begins with its clock at `program`, or a key
// is held for the program or delivered to it; then the time the program's
// clock follows is `host`.
enum class Event { kNone, kLeave, kComeBack, kWaitAfterWork, kKeyHeld, kKeyDelivered };

// `at` is on the raw clock and includes the origin, while `host` and `program` count from the
// backend's start.
struct ClockStep {
  uint64_t at;
  Event event;
  uint64_t host;         // ms
  uint64_t program = 0;  // ms, for kWaitAfterWork
};

TEST(RealTimeInput, TheHostsTimeLeavesOutSuspensionsAndStalls) {
  constexpr uint64_t kOrigin = 5000;  // the backend opened at this raw ms
  struct Case {
    const char* what;
    std::vector<ClockStep> steps;
  };
  // Two suspensions, traced: 230 raw ms after the start, less 100 and 100 spent away, gives 30.
  // For the long stall, the host is at 900 and the program at 100, so the 800 between is dropped
  // and 50 ms later the time is 150. A lag of 10 ms is within a frame and stays in.
  const Case cases[] = {
      {"the host's time runs from the start",
       {{kOrigin, Event::kNone, 0}, {kOrigin + 40, Event::kNone, 40}}},
      {"a suspension stands the time still and leaves it out after",
       {{kOrigin + 10, Event::kLeave, 10},
        {kOrigin + 500, Event::kNone, 10},
        {kOrigin + 600, Event::kComeBack, 10},
        {kOrigin + 650, Event::kNone, 60}}},
      {"two suspensions add up",
       {{kOrigin + 10, Event::kLeave, 10},
        {kOrigin + 110, Event::kComeBack, 10},
        {kOrigin + 120, Event::kLeave, 20},
        {kOrigin + 220, Event::kComeBack, 20},
        {kOrigin + 230, Event::kNone, 30}}},
      {"input held for the program keeps the PC running until it is delivered",
       {{kOrigin + 10, Event::kKeyHeld, 10},
        {kOrigin + 20, Event::kLeave, 20},
        {kOrigin + 30, Event::kNone, 30},
        {kOrigin + 40, Event::kKeyDelivered, 40},
        {kOrigin + 90, Event::kNone, 40}}},
      {"a stall beyond a frame is left out from the next wait on",
       {{kOrigin + 900, Event::kWaitAfterWork, 100, 100}, {kOrigin + 950, Event::kNone, 150}}},
      {"a stall within a frame is not",
       {{kOrigin + 110, Event::kWaitAfterWork, 110, 100}, {kOrigin + 150, Event::kNone, 150}}},
      {"a stall after a suspension leaves both out",
       {{kOrigin + 10, Event::kLeave, 10},
        {kOrigin + 110, Event::kComeBack, 10},
        {kOrigin + 510, Event::kWaitAfterWork, 10, 10},
        {kOrigin + 520, Event::kNone, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc_test::FreshMachine();
    pc::detail::HostClock clock;
    pc::detail::StartHostClock(&clock, kOrigin * kMs);
    // Being away is a state, not an event: it is passed again at every step until kComeBack. The
    // held key's row depends on this, as its suspension begins at 40 ms, when the key is
    // delivered, with no new kLeave.
    bool left = false;
    for (const ClockStep& s : c.steps) {
      const uint64_t raw = s.at * kMs;
      switch (s.event) {
        case Event::kNone:
          break;
        case Event::kLeave:
        case Event::kComeBack:
          left = s.event == Event::kLeave;
          break;
        case Event::kWaitAfterWork: {
          pc::detail::RealTimeClock program;
          program.now = s.program * kMs;
          pc::detail::DropExcessLag(&clock, program, raw);
          break;
        }
        case Event::kKeyHeld:
          pc::detail::HoldKey(pc::detail::KeyFromName("A"), true);
          break;
        case Event::kKeyDelivered: {
          // One retrace is enough for the single byte of A's press, after which no input is held
          // and the suspension may begin.
          pc::detail::RealTimeClock program;
          pc::detail::RunClock(&program, pc::detail::RetraceStart(1), pc::detail::kForever, false);
          break;
        }
      }
      // This follows the event, so that a key held or delivered in this step already decides
      // whether the time stands still from `raw` on.
      pc::detail::FollowHost(&clock, left, raw);
      EXPECT_EQ(pc::detail::HostTime(clock, raw), s.host * kMs) << "at " << s.at - kOrigin;
    }
  }
}

// Both halves report the host as left, so only the setting differs. Held input would put off the
// suspension expected in the second half, so none may be left over from an earlier test.
TEST(RealTimeInput, TheHostIsLeftWithoutSuspendingWhenTheSettingsSaySo) {
  pc_test::SetEnv("PCHOST_FOCUS_PAUSE", "0");
  pc_test::ReloadSettings();
  pc::detail::HostClock clock;
  pc::detail::StartHostClock(&clock, 0);
  EXPECT_FALSE(pc::detail::FollowHost(&clock, true, 10 * kMs));
  EXPECT_EQ(pc::detail::HostTime(clock, 50 * kMs), 50 * kMs);
  // The empty value unsets the variable, and the reload is needed for that to take effect. It also
  // gives later tests the default back, under which the time stops at 60 ms and still reads 60 at
  // 90.
  pc_test::SetEnv("PCHOST_FOCUS_PAUSE", "");
  pc_test::ReloadSettings();
  EXPECT_TRUE(pc::detail::FollowHost(&clock, true, 60 * kMs));
  EXPECT_EQ(pc::detail::HostTime(clock, 90 * kMs), 60 * kMs);
}

}  // namespace
