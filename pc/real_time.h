// SPDX-License-Identifier: MIT
// The PC's time on a backend that runs on the host's clock (the window; a
// web page's the same way). The program's clock moves only inside its waits
// and only as far as the host's clock has come, so the program sees the
// very timeline a headless run sees: a retrace wait ends at the retrace's
// start, a delay after its milliseconds, work between waits takes no time.
// (The page ends a wait of under 2 ms that passes no retrace at once, its
// clock briefly ahead of the host's: the same timeline, one task fewer.)
//
// Input from the host is held, in the order it came, until the clock
// reaches the start of the next retrace inside a wait; there it is
// delivered, before the wait goes on or returns. That is the one moment a
// key script can name (tick T is the time T x 10^9 / 70 ns), so a recording
// that stamps each event with that tick replays to the same game. A key's
// release never comes at the retrace of its own press but at the next one,
// as a PC's key is down for longer than a frame:
//
//   host:     Right down ......... Right up   Space down, up
//   retrace:  |  41  |  42  |  43  |  44  |  45  |  46  |
//   program:  42 gets "press Right", 44 "release Right", 45 "press Space",
//             46 "release Space".
//
// A backend calls Hold* from its event handling at any time. Its Sleep
// steps RunClock to the host's time (suspended time left out) and then takes
// the host's new input, again and again until RunClock says the wait is
// over, sleeping meanwhile until NextClockStep or new input: so what the
// host had at a moment goes at the retrace after it, never at one before.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace pc::detail {

// A key of the host's went down (a repeat when the PC key is down already)
// or up; a close request came (window, signal). While a recording plays
// (playback.h) the player's keys are not the program's: an Esc press, like
// a close request, ends the replay, and the other keys are dropped.
void HoldKey(Key key, bool down);
void HoldClose();
// Input waits for the next retrace.
bool InputHeld();

struct RealTimeClock {
  uint64_t now = 0;        // the program's time: ns since start
  uint64_t next_tick = 0;  // the first retrace whose start `now` has not passed (0: the start)
};

// One step of a wait until `deadline` (kForever: a wait for a key): the
// clock runs on to `host`, no further than the deadline; at each retrace
// start on the way the events of that tick are delivered, a played
// recording's first (playback.h), then the input held for it, each written
// to the recording (recording.h). True when the wait is over: the deadline
// was reached, input was delivered to a wait with wake_on_input, or a close
// request came.
bool RunClock(RealTimeClock* clock, uint64_t host, uint64_t deadline, bool wake_on_input);

// Where the host's clock must be for the wait's next step: the start of the
// next retrace with something to deliver (held input, a played event), or
// the deadline, whichever comes first.
uint64_t NextClockStep(const RealTimeClock& clock, uint64_t deadline);

// The host time since the program's last wait, when it is more than one
// retrace period (a stalled host, a long picture decode): the backend leaves
// it out of its time as it leaves out a suspension, so that the program,
// which saw none of it, neither lags the host nor races to catch up.
uint64_t ExcessLag(const RealTimeClock& clock, uint64_t host);

}  // namespace pc::detail
