// Inside the layer: the display adapter's state that the VGA and the VESA
// units share: the current mode, the visible size, the display memory and
// the VESA window's place in it.
#pragma once

#include <cstdint>

namespace pc::detail {

// All modes' display memory plus 64 KB of slack past the largest, so that a
// window placed at the end of a mode's memory never reaches past the block.
inline constexpr uint32_t kDisplayBytes = 1024 * 768 + 65536;
inline constexpr uint32_t kWindowBytes = 65536;

struct VideoState {
  uint16_t mode = 0x03;  // BIOS mode, or VESA mode number
  int width = 0;         // the visible picture; 0 x 0 in text mode
  int height = 0;
  uint32_t window_base = 0;  // VESA: the usable window's offset in display memory
};

VideoState& Video();
uint8_t* DisplayMemory();  // kDisplayBytes
uint8_t* ScratchWindow();  // kWindowBytes, for a window placed past the memory
// The common part of every mode set: memory cleared, default palette,
// picture shown.
void FinishModeSet(uint16_t mode, int width, int height);

}  // namespace pc::detail
