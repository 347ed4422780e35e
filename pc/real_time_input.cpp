// SPDX-License-Identifier: MIT
// The real-time backends' key table, focus and suspension rules.
#include "pc/real_time_input.h"

#include "pc/key_repeat.h"
#include "pc/keys.h"
#include "pc/real_time.h"
#include "pc/settings.h"

namespace pc::detail {

namespace {

// A key marked kHeldFromBefore does not count as down, so its later release changes nothing here
// and sends nothing. The key indexes both arrays, so callers check Known first.
bool Down(const HeldKeys& keys, Key key) {
  return keys.keyboard[key] == KeyHold::kDown || keys.controls[key] > 0;
}

bool Known(Key key) {
  return key >= 0 && key < kKeyCount;
}

// An Alt key held from before counts: the Alt of Alt+Tab, still down when
// Enter comes, makes Alt+Enter too.
bool AltHeld(const HeldKeys& keys) {
  static const Key left = KeyFromName("LAlt");
  static const Key right = KeyFromName("RAlt");
  return (Known(left) && keys.keyboard[left] != KeyHold::kUp) ||
         (Known(right) && keys.keyboard[right] != KeyHold::kUp);
}

bool IsEnter(Key key) {
  static const Key enter = KeyFromName("Enter");
  static const Key keypad = KeyFromName("KPEnter");
  return key == enter || key == keypad;
}

// After a change of the key's holders: the make or break code when the key
// went down or up as a whole; true when one was held.
bool SendChange(HeldKeys* keys, Key key, bool was_down, uint64_t now) {
  // Callers read was_down before they touch the holders. With the keyboard holding a key, a
  // control's press takes its count from 0 to 1 but Down stays true, so no second make code goes
  // out; the break code waits until both have let go.
  const bool down = Down(*keys, key);
  if (down == was_down) return false;
  if (down) {
    RepeatPressed(&keys->repeat, key, now);
  } else {
    RepeatReleased(&keys->repeat, key);
  }
  HoldKey(key, down);
  return true;
}

}  // namespace

KeyOutcome TakeHostKey(HeldKeys* keys, Key key, bool down, uint64_t now, HostKeyEvent event) {
  if (down) {
    if (event.repeat) return KeyOutcome::kNothing;  // the PC keyboard repeats by itself
    if (event.held_from_before) {
      // Only a key that is up is marked: overwriting kDown would lose the release the program is
      // still owed.
      if (Known(key) && keys->keyboard[key] == KeyHold::kUp) {
        keys->keyboard[key] = KeyHold::kHeldFromBefore;
      }
      return KeyOutcome::kNothing;
    }
    // Tested before the key is marked down, so this Enter leaves no trace in the keyboard array
    // and only swallow_enter remembers it.
    if (IsEnter(key) && (event.alt || AltHeld(*keys))) {
      keys->swallow_enter = true;
      return KeyOutcome::kToggleFullScreen;
    }
    if (!Known(key) || keys->keyboard[key] == KeyHold::kDown) return KeyOutcome::kNothing;
    const bool was_down = Down(*keys, key);
    keys->keyboard[key] = KeyHold::kDown;
    return SendChange(keys, key, was_down, now) ? KeyOutcome::kHeld : KeyOutcome::kNothing;
  }
  if (IsEnter(key) && keys->swallow_enter) {
    keys->swallow_enter = false;
    return KeyOutcome::kNothing;
  }
  if (!Known(key)) return KeyOutcome::kNothing;
  const bool was_down = Down(*keys, key);
  keys->keyboard[key] = KeyHold::kUp;  // held from before: its release is the layer's alone
  return SendChange(keys, key, was_down, now) ? KeyOutcome::kHeld : KeyOutcome::kNothing;
}

bool TakeControlKey(HeldKeys* keys, Key key, bool down, uint64_t now) {
  if (!Known(key)) return false;
  const bool was_down = Down(*keys, key);
  uint8_t& holds = keys->controls[key];
  if (down) {
    // A count, not a flag, because two controls may stand for one key: 1, 2, then 1 on the first
    // release, and the key stays down until 0.
    ++holds;
  } else if (holds > 0) {
    --holds;
  }
  return SendChange(keys, key, was_down, now);
}

bool ReleaseHeldKeys(HeldKeys* keys) {
  keys->repeat.key = -1;
  keys->swallow_enter = false;
  bool any = false;
  for (Key key = 0; key < kKeyCount; ++key) {
    const bool was_down = Down(*keys, key);
    // Cleared for keys held from before too, and before the release is held, so a late release
    // from the host finds the key up and sends nothing.
    keys->keyboard[key] = KeyHold::kUp;
    keys->controls[key] = 0;
    if (!was_down) continue;
    HoldKey(key, false);
    any = true;
  }
  return any;
}

bool SendDueRepeat(HeldKeys* keys, uint64_t now) {
  const Key key = RepeatDue(&keys->repeat, now);
  if (key < 0) return false;
  HoldKey(key, true);
  return true;
}

uint64_t NextRepeatTime(const HeldKeys& keys) {
  return RepeatDeadline(keys.repeat);
}

void StartHostClock(HostClock* clock, uint64_t raw) {
  *clock = HostClock{};
  clock->start = raw;
}

uint64_t ShownTime(const HostClock& clock, uint64_t raw) {
  const uint64_t gone = clock.start + clock.paused_ns;
  return raw > gone ? raw - gone : 0;
}

uint64_t HostTime(const HostClock& clock, uint64_t raw) {
  if (clock.suspended) return clock.suspended_at;
  const uint64_t shown = ShownTime(clock, raw);
  return shown > clock.dropped_ns ? shown - clock.dropped_ns : 0;
}

bool FollowHost(HostClock* clock, bool host_left, uint64_t raw) {
  // Releases held by ReleaseHeldKeys keep InputHeld true, so the suspension waits until RunClock
  // has delivered them.
  const bool suspend = host_left && GetSettings().focus_pause && !InputHeld();
  if (suspend == clock->suspended) return false;
  if (suspend) {
    // Read while suspended is still false; afterwards HostTime would just return the old
    // suspended_at.
    clock->suspended_at = HostTime(*clock, raw);
    clock->suspended_since = raw;
  } else {
    // Left at raw 500 and back at 800 adds 300, so host time resumes at the value it stood at.
    clock->paused_ns += raw - clock->suspended_since;
  }
  clock->suspended = suspend;
  return true;
}

void DropExcessLag(HostClock* clock, const RealTimeClock& program, uint64_t raw) {
  // The whole lag goes, not just the part over a frame: program at 100 ms, host at 150 ms, 50 ms
  // dropped, and both stand at 100.
  clock->dropped_ns += ExcessLag(program, HostTime(*clock, raw));
}

}  // namespace pc::detail
