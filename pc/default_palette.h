// SPDX-License-Identifier: MIT
// The VGA BIOS's default 256-colour palette, loaded at every mode set, built
// at compile time from its structure: the 16 EGA colours, 16 greys, then
// nine rings of 24 hues (three intensities, three saturations each) and
// eight black entries.
#pragma once

#include <array>
#include <cstdint>

namespace pc::detail {

using PaletteTable = std::array<uint8_t, 256 * 3>;

namespace default_palette {

// The EGA colours: bit 0 blue, 1 green, 2 red (2/3 intensity), bit 3 adds
// 1/3 to every component; brown is dark yellow with half the green.
constexpr void EgaColours(PaletteTable& p) {
  for (int i = 0; i < 16; ++i) {
    const uint8_t bright = (i & 8) ? 21 : 0;
    uint8_t r = static_cast<uint8_t>(((i & 4) ? 42 : 0) + bright);
    uint8_t g = static_cast<uint8_t>(((i & 2) ? 42 : 0) + bright);
    const uint8_t b = static_cast<uint8_t>(((i & 1) ? 42 : 0) + bright);
    if (i == 6) g = 21;
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  }
}

inline constexpr uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five component levels of each ring, lowest first: for the high,
// medium and low intensity, each at high, medium and low saturation.
inline constexpr uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// One ring of 24 hues from blue through magenta, red, yellow, green and
// cyan back towards blue: one component climbs or falls a level per step
// while the other two stay at the lowest or highest level.
constexpr void Ring(PaletteTable& p, int first, const uint8_t (&v)[5]) {
  for (int i = 0; i < 24; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    if (i <= 4) {
      r = v[i], g = v[0], b = v[4];
    } else if (i <= 8) {
      r = v[4], g = v[0], b = v[8 - i];
    } else if (i <= 12) {
      r = v[4], g = v[i - 8], b = v[0];
    } else if (i <= 16) {
      r = v[16 - i], g = v[4], b = v[0];
    } else if (i <= 20) {
      r = v[0], g = v[4], b = v[i - 16];
    } else {
      r = v[0], g = v[24 - i], b = v[4];
    }
    const int at = (first + i) * 3;
    p[at] = r;
    p[at + 1] = g;
    p[at + 2] = b;
  }
}

constexpr PaletteTable Build() {
  PaletteTable p{};
  EgaColours(p);
  for (int i = 0; i < 16; ++i) {
    p[(16 + i) * 3] = p[(16 + i) * 3 + 1] = p[(16 + i) * 3 + 2] = kGreys[i];
  }
  for (int ring = 0; ring < 9; ++ring) Ring(p, 32 + ring * 24, kRingLevels[ring]);
  return p;  // 248..255 stay black
}

}  // namespace default_palette

inline constexpr PaletteTable kDefaultPalette = default_palette::Build();

}  // namespace pc::detail
