// SPDX-License-Identifier: MIT
// The PC speaker: a square tone through the backend, or silence.
#include "pc/speaker.h"

#include "pc/backend.h"
#include "pc/power.h"

namespace pc {

void ToneOn(unsigned hertz) {
  if (hertz < kLowestTone) return;
  detail::ActiveBackend().Tone(hertz);
}

void ToneOff() {
  detail::ActiveBackend().Tone(0);
}

}  // namespace pc
