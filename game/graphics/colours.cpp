// SPDX-License-Identifier: MIT
// Colour schemes: each group takes, out of 128 random candidates, the one
// whose nearest already-built group is farthest away, so that blocks of
// different colours stay apart in every scheme.
#include "game/graphics/colours.h"

#include "game/core/random.h"
#include "game/graphics/vga.h"

namespace vorblix::graphics {

namespace {

constexpr int kCandidates = 128;
constexpr int kGroupCount = kLastGroup - kFirstGroup + 1;

int32_t Abs32(int32_t v) {
  return v < 0 ? -v : v;
}

}  // namespace

// Each channel lands in 21..58. The three draws must stay in this order, or every stored seed
// would give a different scheme.
BaseColour PickCandidate() {
  BaseColour c{};
  c.R = static_cast<int16_t>(core::RandomBelow(38) + 21);
  c.G = static_cast<int16_t>(core::RandomBelow(38) + 21);
  c.B = static_cast<int16_t>(core::RandomBelow(38) + 21);
  return c;
}

int32_t ColourDistance(const BaseColour& c, const BaseColour& p) {
  const int32_t dr = Abs32(c.R - p.R);
  const int32_t dg = Abs32(c.G - p.G);
  const int32_t db = Abs32(c.B - p.B);
  // Besides the plain sum, a term grows as one channel's difference departs from the sum of the
  // other two: differences (10, 0, 0) give 10 + 30 + 40 + 30 = 110.
  return dr + dg + db + 3 * Abs32(dr - dg - db) + 4 * Abs32(dg - dr - db) + 3 * Abs32(db - dr - dg);
}

void BuildScheme(uint32_t seed, BaseColour* groups) {
  BaseColour built[kGroupCount]{};  // index g + 1
  core::RandomSeed = seed;
  for (int g = kFirstGroup; g <= kLastGroup; ++g) {
    int32_t best = 0;
    // Even when replaced, this extra draw advances the sequence that later candidates come from.
    BaseColour chosen = PickCandidate();
    for (int n = 0; n < kCandidates; ++n) {
      const BaseColour c = PickCandidate();
      int32_t m = 10000000;
      for (int k = kFirstGroup; k < g; ++k) {
        const int32_t d = ColourDistance(c, built[k + 1]);
        if (d < m) m = d;
      }
      // The first group has nothing to compare with, so its last candidate wins; later groups keep
      // the earliest on a tie.
      if (m > best || g == kFirstGroup) {
        chosen = c;
        best = m;
      }
    }
    built[g + 1] = chosen;
    // Group -1 starts at entry 45 and group 40 at 250.
    PaletteRamp(static_cast<int16_t>(5 * g + 50), 5, chosen.R / 4, chosen.G / 4, chosen.B / 4,
                static_cast<int16_t>(2 * chosen.R), static_cast<int16_t>(2 * chosen.G),
                static_cast<int16_t>(2 * chosen.B));
  }
  // Ordinary bricks use this entry for their darkest shade.
  SetPaletteEntry(44, 0, 0, 0);
  if (groups != nullptr) {
    for (int i = 0; i < kGroupCount; ++i) groups[i] = built[i];
  }
}

void GenerateColours() {
  core::SeedRandomFromClock();
  const uint16_t s = core::RandomBelow(static_cast<uint16_t>(SchemeSeeds.size()));
  BuildScheme(SchemeSeeds[s]);
  // BuildScheme leaves the generator at a point fixed by the scheme's seed; without reseeding,
  // equal schemes would be followed by equal draws.
  core::SeedRandomFromClock();
}

}  // namespace vorblix::graphics
