// SPDX-License-Identifier: MIT
// The display adapter: the BIOS video services, VGA mode 13h and the DAC
// palette (the VESA modes are vesa.h, the retrace retrace.h, the text screen
// text_screen.h). Memory is plain bytes the program writes directly, as it
// would write segment A000h.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kVgaMode = 0x13;

// INT 10h AX=1A00h. False when the BIOS does not know the call (no adapter,
// or PCHOST_ADAPTER=nodcc); otherwise true with the active display code
// (8: VGA with analogue colour display).
bool DisplayCombination(uint8_t* active_display);

// INT 10h AH=0Fh: the current mode (the low byte of a VESA mode number).
uint8_t GetVideoMode();

// INT 10h AH=00h: 03h (80 x 25 text) or 13h (320 x 200 x 256). Clears the
// memory of the mode and loads the VGA default palette. Without an adapter it
// does nothing.
void SetVideoMode(uint8_t mode);

// Segment A000h: 65,536 bytes. In mode 13h it is the frame (pixel (x, y) at
// y * 320 + x, the first 64,000 bytes visible); in a VESA mode it is the
// display memory under window A (or B when only B is usable) at its current
// position, and the pointer changes when the window moves.
uint8_t* VideoMemory();

// The DAC: 256 entries of 6-bit red, green and blue.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetPaletteEntry(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
// INT 10h AX=1012h: count entries from first, three bytes each.
void LoadPaletteBlock(uint8_t first, unsigned count, const uint8_t* rgb);

}  // namespace pc

// Inside the layer: the adapter's state that the VGA and the VESA units
// share (the current mode, the visible size, the display memory and the VESA
// window's place in it), and the picture the backends show.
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
// The adapter at power-on: text mode, memory cleared, default palette.
void ResetVideo();

// What the backends show.
struct Picture {
  const uint8_t* pixels;   // width * height palette indices, row by row
  int width, height;       // 0 x 0 in text mode and without an adapter
  const uint8_t* palette;  // 256 x 3 six-bit components
};
Picture VisiblePicture();
bool InTextMode();

// A six-bit DAC component as the eight bits a host shows: v x 255 / 63
// rounded to nearest, so that 63 gives 255.
constexpr uint8_t EightBitComponent(uint8_t six) {
  return static_cast<uint8_t>(((six & 63) * 255 + 31) / 63);
}

}  // namespace pc::detail
