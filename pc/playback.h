// SPDX-License-Identifier: MIT
// PCHOST_PLAY: a recording (any key script) played on a real-time backend's
// clock. Its events come at their retraces exactly as in a headless run,
// only at the host's speed; the player's own keys are not the program's then
// (the backend makes Esc and the close button a close request, which ends
// the replay through the program's own ending).
#pragma once

#include <cstdint>

namespace pc::detail {

// Reads the file PCHOST_PLAY names (nothing when it is unset); a bad one is
// refused as a key script is (one line, exit code 125). The time of day
// starts at PCHOST_CLOCK when that is given, else at the clock the
// recording's head names, else at the host's.
void StartPlayback();
bool Playing();
// Delivers the script's events of retrace tick `tick`, in script order;
// true when there was one.
bool PlayTick(uint64_t tick);
// The tick of the next event; false when none is left (or none plays).
bool NextPlayTick(uint64_t* tick);
// Every event has been delivered.
bool PlaybackOver();

}  // namespace pc::detail
