// SPDX-License-Identifier: MIT
// The shared random generator: a 32-bit linear congruential sequence that
// every random consumer of the game advances in turn.
#include "game/core/random.h"

#include "pc/timer.h"

namespace vorblix::core {

uint32_t RandomSeed = 0;

void SeedRandomFromClock() {
  const pc::TimeOfDay now = pc::GetTimeOfDay();
  RandomSeed = (static_cast<uint32_t>(now.seconds) * 256u + now.hundredths) * 65536u +
               (static_cast<uint32_t>(now.hours) * 256u + now.minutes);
}

}  // namespace vorblix::core
