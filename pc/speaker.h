// The PC speaker as a square wave: timer channel 2 and port 61h.
#pragma once

#include <cstdint>

namespace pc {

// A continuous square tone; 18 Hz or less is ignored, as the timer's
// divisor would not fit in 16 bits.
void ToneOn(unsigned hertz);
void ToneOff();

}  // namespace pc
