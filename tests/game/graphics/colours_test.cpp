// SPDX-License-Identifier: MIT
// The colour schemes: scheme seed 2's base colours and ramps as worked out
// by hand, the fixed entry 44, and the generator left seeded from the clock.
#include <gtest/gtest.h>

#include <array>

#include "game/core/random.h"
#include "game/graphics/colours.h"
#include "game/graphics/vga.h"
#include "pc/video.h"

namespace vorblix::graphics {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb Entry(int index) {
  Rgb rgb{};
  pc::GetPaletteEntry(static_cast<uint8_t>(index), &rgb[0], &rgb[1], &rgb[2]);
  return rgb;
}

// Slot 0 of groups holds group -1, the frame, so group g sits at g + 1. Its five palette entries
// start at 50 + 5 * g: 45 for the frame, 55 for colour 1.
TEST(GenerateColours, SchemeSeedTwo) {
  BaseColour groups[42];
  BuildScheme(2, groups);
  struct Base {
    int group;
    int16_t r, g, b;
  };
  for (const Base& b :
       {Base{-1, 40, 53, 44}, Base{0, 42, 22, 43}, Base{1, 34, 53, 22}, Base{40, 30, 54, 48}}) {
    EXPECT_EQ(groups[b.group + 1].R, b.r) << "group " << b.group;
    EXPECT_EQ(groups[b.group + 1].G, b.g) << "group " << b.group;
    EXPECT_EQ(groups[b.group + 1].B, b.b) << "group " << b.group;
  }
  // The values fit a ramp from a quarter of the base towards twice it in fifths, truncated and
  // capped at 63. Red 40 runs from 10 towards 80 in steps of 14: 10, 24, 38, 52, then 66 capped to
  // 63.
  const Rgb frame[5] = {{10, 13, 11}, {24, 31, 26}, {38, 50, 41}, {52, 63, 57}, {63, 63, 63}};
  const Rgb colour1[5] = {{8, 13, 5}, {20, 31, 12}, {32, 50, 20}, {44, 63, 28}, {56, 63, 36}};
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(Entry(45 + n), frame[n]) << "entry " << 45 + n;
    EXPECT_EQ(Entry(55 + n), colour1[n]) << "entry " << 55 + n;
  }
  EXPECT_EQ(Entry(44), (Rgb{0, 0, 0}));
  for (const BaseColour& g : groups) {
    for (const int16_t c : {g.R, g.G, g.B}) {
      EXPECT_GE(c, 21);
      EXPECT_LE(c, 58);
    }
  }
}

TEST(GenerateColours, SameSeedSamePaletteAndTheClockSeedsTheGeneratorAfter) {
  BuildScheme(57);
  std::array<Rgb, 211> first{};
  for (int i = 44; i <= 254; ++i) first[i - 44] = Entry(i);
  // Spoiling entry 44 first proves that the second build writes it again, rather than leaving the
  // old value in place.
  SetPaletteEntry(44, 9, 9, 9);
  BuildScheme(57);
  for (int i = 44; i <= 254; ++i) EXPECT_EQ(Entry(i), first[i - 44]) << i;

  GenerateColours();
  // Saved before the next call replaces the seed; the two match only if both read the same clock
  // value.
  const uint32_t after = core::RandomSeed;
  core::SeedRandomFromClock();
  EXPECT_EQ(after, core::RandomSeed);
}

}  // namespace
}  // namespace vorblix::graphics
