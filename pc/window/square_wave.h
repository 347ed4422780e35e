// SPDX-License-Identifier: MIT
// The PC speaker's sound: a square wave between two levels, generated sample
// by sample with a phase that carries over from one buffer to the next, so a
// tone stays clean across buffers and frequency changes.
#pragma once

#include <cstdint>

namespace pc::window {

inline constexpr int16_t kSpeakerLevel = 6000;  // loud enough, far from clipping

// Fills `count` samples at `rate` Hz. hertz 0 is silence (and resets the
// phase, so the next tone starts on its rising half).
void FillSquareWave(int16_t* out, int count, uint32_t hertz, int rate, uint32_t* phase);

}  // namespace pc::window
