// SPDX-License-Identifier: MIT
// The brick picture of the panel and well frames: 9 x 7 shade values 1..5
// (5 the brightest), a bevelled brick lit from the top left, and the rings of
// bricks drawn from it.
#pragma once

#include <array>
#include <cstdint>

namespace vorblix::graphics {

inline constexpr int kBrickWidth = 9;
inline constexpr int kBrickHeight = 7;

inline constexpr std::array<uint8_t, kBrickWidth* kBrickHeight> BrickSprite = {
    2, 3, 3, 3, 2, 2, 2, 2, 1,  //
    3, 5, 5, 5, 4, 3, 4, 3, 2,  //
    3, 5, 5, 4, 3, 3, 3, 2, 1,  //
    2, 4, 3, 3, 3, 3, 3, 2, 1,  //
    2, 4, 3, 3, 3, 2, 2, 1, 1,  //
    2, 3, 2, 3, 2, 1, 1, 1, 1,  //
    1, 2, 1, 1, 1, 1, 1, 1, 1,  //
};

// One brick with its top-left pixel at (x, y); a corner brick is brighter.
void DrawBrick(int16_t x, int16_t y, bool corner);
// A ring of columns x rows bricks, corner bricks at its four corners.
void DrawFrame(int16_t x, int16_t y, int16_t columns, int16_t rows);

}  // namespace vorblix::graphics
