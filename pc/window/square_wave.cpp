// SPDX-License-Identifier: MIT
// Square wave synthesis for the speaker. The phase is a 32-bit fraction of a
// period: the wave is high in the first half, low in the second.
#include "pc/window/square_wave.h"

namespace pc::window {

void FillSquareWave(int16_t* out, int count, uint32_t hertz, int rate, uint32_t* phase) {
  if (hertz == 0 || rate <= 0) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    *phase = 0;
    return;
  }
  // A tone above half the sample rate cannot be shown as a square wave; the
  // timer's highest divisor-1 tone (1.19 MHz) is simply silence here.
  if (hertz * 2ULL >= static_cast<uint64_t>(rate)) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    return;
  }
  // The step per sample, rounded to nearest so that the periods come out as
  // long as they should on average.
  const uint64_t whole = static_cast<uint64_t>(rate);
  const uint32_t step =
      static_cast<uint32_t>(((static_cast<uint64_t>(hertz) << 32) + whole / 2) / whole);
  uint32_t p = *phase;
  for (int i = 0; i < count; ++i) {
    out[i] = p < 0x80000000U ? kSpeakerLevel : static_cast<int16_t>(-kSpeakerLevel);
    p += step;  // wraps at a full period by design
  }
  *phase = p;
}

}  // namespace pc::window
