// SPDX-License-Identifier: MIT
// The PC speaker as a square wave: timer channel 2 and port 61h.
#pragma once

#include <cstdint>

namespace pc {

// At 18 Hz and below the timer's divisor 1,193,181 / f no longer fits in 16
// bits, so the PC's routine leaves the speaker as it is.
inline constexpr unsigned kLowestTone = 19;

// A continuous square tone; below kLowestTone it is ignored.
void ToneOn(unsigned hertz);
void ToneOff();

}  // namespace pc
