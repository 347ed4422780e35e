// The game's one random generator, shared by block dealing, the vanish
// animation, glyph noise, colour schemes, the name entry and the high-score
// file's filler: every consumer advances the same sequence.
#pragma once

#include <cstdint>

namespace vorblix::core {

extern uint32_t RandomSeed;  // 0 at program start

// 0 .. n-1 (0 when n is 0): the top 16 bits of the 48-bit product of the
// advanced seed and n.
uint16_t RandomBelow(uint16_t n);

// (seconds * 256 + hundredths) * 65536 + (hours * 256 + minutes).
void SeedRandomFromClock();

}  // namespace vorblix::core
