// SPDX-License-Identifier: MIT
// The headless backend: a virtual clock in whole nanoseconds that moves only
// when the program waits, and the key script's events delivered
// as the clock passes their times. A run with nothing more to wait for ends
// with exit code 124.
#include "pc/headless/headless_backend.h"

#include <cstdio>

#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/settings.h"

namespace pc::detail {

namespace {

// A run still waiting this long after its last event is stuck.
constexpr uint64_t kIdleLimitNs = 3600ULL * kNanoseconds;

KeyScript g_script;
ScriptTimeline g_timeline;
uint64_t g_now = 0;

uint64_t IdleLimit() {
  return (g_script.lines.empty() ? 0 : RetraceStart(g_script.last_tick)) + kIdleLimitNs;
}

// The time of the next scripted event, kForever when none is left.
uint64_t NextEventTime() {
  uint64_t tick = 0;
  return NextEventTick(g_timeline, &tick) ? RetraceStart(tick) : kForever;
}

[[noreturn]] void Exhausted() {
  static bool said = false;  // an exit procedure that waits ends up here again
  if (!said) {
    said = true;
    std::fflush(stdout);
    std::fputs("headless: key script exhausted\n", stderr);
    std::fflush(stderr);
  }
  Exit(kExhaustedExitCode);
}

bool Open() {
  return true;
}
uint64_t Now() {
  return g_now;
}

void Sleep(uint64_t deadline, bool wake_on_input) {
  const uint64_t limit = IdleLimit();
  const uint64_t until = deadline < limit ? deadline : limit;
  while (NextEventTime() <= until) {
    // Every event of one time, in script order, before the program runs on.
    // An event is taken before it is delivered: an ending that waits again
    // from inside it goes on with the next one.
    const uint64_t time = NextEventTime();
    if (time > g_now) g_now = time;
    ScriptEvent event;
    while (NextEventTime() == time && TakeEvent(&g_timeline, &event)) DeliverScriptEvent(event);
    if (wake_on_input || CloseRequested()) return;
  }
  if (deadline > limit) Exhausted();
  if (deadline > g_now) g_now = deadline;
}

void Poll() {}
void Present() {}
void Tone(unsigned) {}
void Close() {}

constexpr Backend kHeadless = {
    .name = "headless",
    .display = false,
    .virtual_clock = true,
    .Open = Open,
    .Now = Now,
    .Sleep = Sleep,
    .Poll = Poll,
    .Present = Present,
    .Tone = Tone,
    .Close = Close,
    .RestoreTerminal = nullptr,
};

}  // namespace

void SetKeyScript(KeyScript script) {
  g_script = std::move(script);
  StartTimeline(&g_script, &g_timeline);
  g_now = 0;
}

const Backend& HeadlessBackend() {
  return kHeadless;
}

void RunHeadlessUntilStart() {
  UseBackendUntilStart(kHeadless);
}

}  // namespace pc::detail
