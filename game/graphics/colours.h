// SPDX-License-Identifier: MIT
// The palette layout and the 35 generated colour schemes: 42 well-separated
// base colours, each spread into a ramp of five shades.
#pragma once

#include <array>
#include <cstdint>

namespace vorblix::graphics {

// The stored seeds; a scheme depends only on which one was drawn.
inline constexpr std::array<uint32_t, 35> SchemeSeeds = {
    2,  3,  4,  5,  6,  7,  10, 11, 12, 13, 14, 15, 19, 20, 23, 29, 37, 47,
    49, 53, 57, 59, 63, 64, 65, 69, 73, 74, 75, 80, 81, 93, 95, 99, 100};

inline constexpr int kFirstGroup = -1;  // the frame colour
inline constexpr int kLastGroup = 40;   // block colour 40

struct BaseColour {
  int16_t R, G, B;
};

// Chooses a scheme from the clock, writes palette entries 44..254 and leaves
// the generator seeded from the clock again.
void GenerateColours();
// Builds and writes the scheme of one seed (steps 2 and 3 of GenerateColours);
// the base colours come back in groups[g + 1] when asked for.
void BuildScheme(uint32_t seed, BaseColour* groups = nullptr);
BaseColour PickCandidate();
// The separation measure between two base colours.
int32_t ColourDistance(const BaseColour& c, const BaseColour& p);

}  // namespace vorblix::graphics
