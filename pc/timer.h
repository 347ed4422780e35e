// The BIOS timer and the clock: the tick count at 0040:006C (1,193,182 /
// 65,536 Hz, about 18.2 a second), the DOS time of day and a millisecond
// delay.
#pragma once

#include <cstdint>

namespace pc {

uint32_t BiosTicks();

struct TimeOfDay {
  uint8_t hours, minutes, seconds, hundredths;
};
TimeOfDay GetTimeOfDay();

void DelayMs(unsigned milliseconds);

}  // namespace pc
