// SPDX-License-Identifier: MIT
// The PC speaker as a square wave: timer channel 2 and port 61h.
#pragma once

#include <cstdint>

#include "pc/pc_time.h"

namespace pc {

// At 18 Hz and below the timer's divisor kPitHz / f (pc_time.h) no longer
// fits in 16 bits, so the PC's routine leaves the speaker as it is: 19 Hz.
inline constexpr unsigned kLowestTone = detail::kPitHz / detail::kPitDivisor + 1;

// A continuous square tone; below kLowestTone it is ignored.
void ToneOn(unsigned hertz);
void ToneOff();

}  // namespace pc
