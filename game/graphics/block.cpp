// SPDX-License-Identifier: MIT
// Drawing one block: the shared picture lifted onto colour group k's ramp.
#include "game/graphics/block.h"

#include "game/graphics/vga.h"

namespace vorblix::graphics {

void DrawBlock(int16_t x, int16_t y, int16_t colour) {
  DrawSprite(x, y, kBlockWidth, kBlockHeight, BlockSprite.data(),
             static_cast<uint8_t>(5 * colour + 49));
}

}  // namespace vorblix::graphics
