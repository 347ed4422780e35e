// SPDX-License-Identifier: MIT
// The held input and the clock that delivers it at the retraces.
#include "pc/real_time.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "pc/backend.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/playback.h"
#include "pc/power.h"
#include "pc/recording.h"

namespace pc::detail {

namespace {

struct HeldEvent {
  Key key;
  bool down;
  bool close;
};
std::vector<HeldEvent> g_held;

// The input due at retrace `tick`: everything held, in order, up to the
// release of a key pressed at this same retrace, which waits for the next
// one with all that came after it. A key is down for longer than a frame on
// a PC: so even the shortest tap shows its make code to a program that looks
// once a frame, and the order stays as it came. True when there was any.
bool DeliverTick(uint64_t tick) {
  bool any = PlayTick(tick);
  std::vector<Key> pressed;
  size_t count = 0;
  for (const HeldEvent& e : g_held) {
    if (!e.close && !e.down && std::find(pressed.begin(), pressed.end(), e.key) != pressed.end()) {
      break;
    }
    if (!e.close && e.down) pressed.push_back(e.key);
    ++count;
  }
  // Taken before they are delivered: a handler's ending that waits again
  // must not see them twice.
  const auto end = g_held.begin() + static_cast<std::ptrdiff_t>(count);
  const std::vector<HeldEvent> events(g_held.begin(), end);
  g_held.erase(g_held.begin(), end);
  for (const HeldEvent& e : events) {
    if (e.close) {
      RecordClose(tick);
      DeliverClose();
    } else {
      RecordKey(tick, e.key, e.down);
      DeliverKey(e.key, e.down);
    }
    any = true;
  }
  FlushRecording();
  return any;
}

}  // namespace

void HoldKey(Key key, bool down) {
  if (Playing()) {
    static const Key esc = KeyFromName("Esc");
    if (down && key == esc) HoldClose();
    return;
  }
  g_held.push_back({key, down, false});
}

void HoldClose() {
  g_held.push_back({kNoKey, false, true});
}

bool InputHeld() {
  return !g_held.empty();
}

bool RunClock(RealTimeClock* clock, uint64_t host, uint64_t deadline, bool wake_on_input) {
  const uint64_t reached = std::min(host, deadline);
  while (RetraceStart(clock->next_tick) <= reached) {
    const uint64_t tick = clock->next_tick++;
    clock->now = std::max(clock->now, RetraceStart(tick));
    const bool delivered = DeliverTick(tick);
    if ((delivered && wake_on_input) || CloseRequested()) return true;
  }
  if (host < deadline) return false;
  clock->now = std::max(clock->now, deadline);
  return true;
}

uint64_t NextClockStep(const RealTimeClock& clock, uint64_t deadline) {
  // Retraces with nothing to deliver need no step of their own: the clock
  // passes them at the next one (a key wait sleeps until the host has input).
  uint64_t tick = 0;
  if (!g_held.empty()) {
    tick = clock.next_tick;
  } else if (!NextPlayTick(&tick)) {
    return deadline;
  }
  return std::min(deadline, RetraceStart(std::max(tick, clock.next_tick)));
}

uint64_t ExcessLag(const RealTimeClock& clock, uint64_t host) {
  const uint64_t lag = host > clock.now ? host - clock.now : 0;
  return lag > RetraceStart(1) ? lag : 0;
}

}  // namespace pc::detail
