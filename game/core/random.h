// SPDX-License-Identifier: MIT
// The game's one random generator, shared by block dealing, the vanish
// animation, glyph noise, colour schemes, the name entry and the high-score
// file's filler: every consumer advances the same sequence.
#pragma once

#include <cstdint>

namespace vorblix::core {

extern uint32_t RandomSeed;  // 0 at program start

// 0 .. n-1 (0 when n is 0): the top 16 bits of the 48-bit product of the
// advanced seed and n. Inline, and also on a seed the caller holds: the
// fading animation draws 70,000 numbers in its last frame.
inline uint16_t RandomBelow(uint32_t& seed, uint16_t n) {
  // The seed wraps modulo 2^32: a 32-bit multiply keeps only the low half.
  seed = seed * 134775813u + 1u;
  return static_cast<uint16_t>((static_cast<uint64_t>(seed) * n) >> 32);
}
inline uint16_t RandomBelow(uint16_t n) {
  return RandomBelow(RandomSeed, n);
}

// (seconds * 256 + hundredths) * 65536 + (hours * 256 + minutes).
void SeedRandomFromClock();

}  // namespace vorblix::core
