// SPDX-License-Identifier: MIT
// What a real-time backend (the window, a web page) makes of its host's
// input and time, the same on every platform: the backend translates its
// platform's events into these calls and does what they answer (toggle full
// screen, silence the speaker); the keys go on to real_time.h's Hold*.
//
// The keyboard: a key goes down for the PC once, when the host's keyboard
// or a control standing for it (a gamepad's button) first holds it, and up
// when the last lets go; the PC's own typematic (key_repeat.h) repeats the
// last key pressed, so the host's repeats give nothing. Alt+Enter is the
// host's (full screen): neither its Enter nor that Enter's release is the
// program's. A key already down when the window or page got the keyboard
// (Esc held from the program before, the Alt of an Alt+Tab) gives nothing,
// not even its release: the program never saw it go down. When the host
// takes the keyboard away (the focus goes), every key held goes up.
//
// The time: the host's clock on the PC's scale leaves out what the PC did
// not live through, the time it was suspended (the window left, the page
// hidden) and the time the program was stalled beyond a frame (real_time.h's
// ExcessLag), so the program neither lags the host nor races to catch up.
#pragma once

#include <cstdint>

#include "pc/key_repeat.h"
#include "pc/keys.h"
#include "pc/real_time.h"

namespace pc::detail {

enum class KeyHold : uint8_t { kUp, kDown, kHeldFromBefore };

struct HeldKeys {
  KeyHold keyboard[kKeyCount] = {};
  uint8_t controls[kKeyCount] = {};  // the controls holding the key
  KeyRepeat repeat;
  bool swallow_enter = false;  // the Enter of Alt+Enter is down: its release is not the program's
};

// What the host says of a key event besides the key and its direction.
struct HostKeyEvent {
  bool repeat = false;            // the host's own repeat of a key that is down
  bool held_from_before = false;  // a press of a key held before the keyboard came here
  bool alt = false;               // the host has Alt down (beyond the Alt keys seen go down here)
};

enum class KeyOutcome : uint8_t {
  kNothing,          // nothing for the program
  kHeld,             // the key went down or up for the program (held for its next retrace)
  kToggleFullScreen  // Alt+Enter: the backend toggles full screen
};

// A key of the host's keyboard went down or up at `now` (host time);
// kNoKey is a key the PC does not have.
KeyOutcome TakeHostKey(HeldKeys* keys, Key key, bool down, uint64_t now, HostKeyEvent event);

// A control standing for `key` went down or up; true when the program gets
// the key's change.
bool TakeControlKey(HeldKeys* keys, Key key, bool down, uint64_t now);

// Every key held (by the keyboard or a control) goes up: the focus went or
// the window closed. True when there was one.
bool ReleaseHeldKeys(HeldKeys* keys);

// Holds the typematic repeat due at `now`, if any; true when one was held.
bool SendDueRepeat(HeldKeys* keys, uint64_t now);
// When the next repeat is due (UINT64_MAX: none).
uint64_t NextRepeatTime(const HeldKeys& keys);

// The host's clock as the PC's time. `raw` is the backend's own clock in ns
// (monotonic, from any origin).
struct HostClock {
  uint64_t start = 0;            // raw: the backend opened
  uint64_t paused_ns = 0;        // raw time the PC spent in suspensions that ended
  bool suspended = false;        // the host was left and the PC stands still
  uint64_t suspended_at = 0;     // the host time that stands while suspended
  uint64_t suspended_since = 0;  // raw: the suspension began
  uint64_t dropped_ns = 0;       // host time the program never saw (ExcessLag)
};

void StartHostClock(HostClock* clock, uint64_t raw);
// The time since the start, suspensions left out (what the program's
// retraces are paced against).
uint64_t ShownTime(const HostClock& clock, uint64_t raw);
// What the program's clock follows: ShownTime less the dropped time; while
// suspended, the moment the suspension began.
uint64_t HostTime(const HostClock& clock, uint64_t raw);

// Suspends or resumes the PC as the host was left (the window without the
// focus or minimised, the page hidden) or came back, if the settings pause
// on leaving. Input held for the program still reaches it (the keys let go
// with the focus, a close request): the PC stops only after the retrace
// that delivers it. True when the PC was suspended or resumed now.
bool FollowHost(HostClock* clock, bool host_left, uint64_t raw);

// At the start of the program's wait: the time it spent beyond a frame since
// its last wait is left out of the host's time from now on.
void DropExcessLag(HostClock* clock, const RealTimeClock& program, uint64_t raw);

}  // namespace pc::detail
