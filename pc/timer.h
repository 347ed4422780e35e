// SPDX-License-Identifier: MIT
// The BIOS timer and the clock: the tick count at 0040:006C (kPitHz /
// kPitDivisor in pc_time.h, about 18.2 a second), the DOS time of day and a
// millisecond delay.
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

// Inside the layer: where the time of day starts.
namespace pc::detail {

// The time of day at the PC's time 0, in hundredths since midnight:
// PCHOST_CLOCK on a virtual clock; in the window the host's time of day at
// the first call less the PC's time until then, unless SetDayStart fixed it
// (a played recording's start). The time of day is HundredthsAt(DayStart(),
// Now()) in every backend.
uint32_t DayStart();
void SetDayStart(uint32_t hundredths);

}  // namespace pc::detail
