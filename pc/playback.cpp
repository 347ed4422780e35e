// SPDX-License-Identifier: MIT
// The played script: the key script's parser and timeline, stepped by the
// real-time clock at each retrace instead of by the virtual one.
#include "pc/playback.h"

#include <string>

#include "pc/key_script.h"
#include "pc/recording.h"
#include "pc/settings.h"
#include "pc/timer.h"

namespace pc::detail {

namespace {

bool g_playing = false;
KeyScript g_script;
ScriptTimeline g_timeline;

}  // namespace

void StartPlayback() {
  const Settings& settings = GetSettings();
  if (settings.play_path.empty()) return;
  std::string text, error;
  if (!ReadScriptFile(settings.play_path, &text, &error)) RefuseSetting("PCHOST_PLAY: " + error);
  bool found = false;
  uint32_t clock = 0;
  if (!FindRecordedClock(text, &found, &clock, &error)) RefuseSetting("PCHOST_PLAY: " + error);
  if (!ParseKeyScript(std::move(text), &g_script, &error)) RefuseSetting("PCHOST_PLAY: " + error);
  StartTimeline(&g_script, &g_timeline);
  g_playing = true;
  if (settings.clock_given) {
    SetDayStart(settings.clock_hundredths);
  } else if (found) {
    SetDayStart(clock);
  }
}

bool Playing() {
  return g_playing;
}

bool PlayTick(uint64_t tick) {
  if (!g_playing) return false;
  bool any = false;
  uint64_t next = 0;
  ScriptEvent event;
  // Taken before it is delivered, as headless does: an ending that waits
  // from inside an event goes on with the next one.
  while (NextEventTick(g_timeline, &next) && next <= tick && TakeEvent(&g_timeline, &event)) {
    DeliverScriptEvent(event);
    any = true;
  }
  return any;
}

bool NextPlayTick(uint64_t* tick) {
  return g_playing && NextEventTick(g_timeline, tick);
}

bool PlaybackOver() {
  uint64_t next = 0;
  return g_playing && !NextEventTick(g_timeline, &next);
}

}  // namespace pc::detail
