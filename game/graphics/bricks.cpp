// SPDX-License-Identifier: MIT
// The bevelled brick and the rings of bricks that frame the well and panels.
#include "game/graphics/bricks.h"

#include "game/graphics/vga.h"

namespace vorblix::graphics {

void DrawBrick(int16_t x, int16_t y, bool corner) {
  // Values 1..5 land on 44..48; a corner brick is one palette step brighter.
  DrawSprite(x, y, kBrickWidth, kBrickHeight, BrickSprite.data(), corner ? 44 : 43);
}

void DrawFrame(int16_t x, int16_t y, int16_t columns, int16_t rows) {
  const auto right = static_cast<int16_t>(x + kBrickWidth * (columns - 1));
  const auto bottom = static_cast<int16_t>(y + kBrickHeight * (rows - 1));
  for (int i = 0; i < columns; ++i) {
    DrawBrick(static_cast<int16_t>(x + kBrickWidth * i), y, i == 0 || i == columns - 1);
  }
  for (int j = 1; j <= rows - 2; ++j) {
    const auto row_y = static_cast<int16_t>(y + kBrickHeight * j);
    DrawBrick(x, row_y, false);
    DrawBrick(right, row_y, false);
  }
  for (int i = 0; i < columns; ++i) {
    DrawBrick(static_cast<int16_t>(x + kBrickWidth * i), bottom, i == 0 || i == columns - 1);
  }
}

}  // namespace vorblix::graphics
