// SPDX-License-Identifier: MIT
// Mode 13h frame and palette primitives over the PC layer. The frame is the
// whole 64 KiB video segment: every offset is computed in 16 bits and wraps,
// and nothing clips, exactly as stores through a segment register behave.
#include "game/graphics/vga.h"

#include "pc/retrace.h"
#include "pc/video.h"

namespace vorblix::graphics {

namespace {

constexpr int kRowBytes = 320;

// y * 320 + x taken modulo 65,536: the offset a 16-bit address computation gives.
uint16_t FrameOffset(int16_t x, int16_t y) {
  return static_cast<uint16_t>(static_cast<uint16_t>(y) * kRowBytes + static_cast<uint16_t>(x));
}

int16_t ClampComponent(int16_t c) {
  if (c < 0) return 0;
  if (c > 63) return 63;
  return c;
}

// One ramp component: c0 + ((c1 - c0) * i) / count with the product kept to
// 16 signed bits, as 16-bit integer arithmetic keeps it.
int16_t RampComponent(int16_t c0, int16_t c1, int16_t i, int16_t count) {
  const auto product = static_cast<int16_t>(static_cast<int16_t>(c1 - c0) * i);
  return ClampComponent(static_cast<int16_t>(c0 + product / count));
}

}  // namespace

bool VgaPresent() {
  uint8_t active = 0;
  return pc::DisplayCombination(&active);
}

uint8_t GetVideoMode() {
  return pc::GetVideoMode();
}

void SetVideoMode(uint8_t mode) {
  pc::SetVideoMode(mode);
}

void WaitRetraceEnd() {
  pc::WaitWhileRetrace();
}

void WaitRetraceStart() {
  pc::WaitUntilRetrace();
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC keeps six bits of each component.
  pc::SetPaletteEntry(index, red & 63, green & 63, blue & 63);
}

void PaletteRamp(int16_t first, int16_t count, int16_t r0, int16_t g0, int16_t b0, int16_t r1,
                 int16_t g1, int16_t b1) {
  for (int16_t i = 0; i < count; ++i) {
    SetPaletteEntry(static_cast<uint8_t>(first + i),
                    static_cast<uint8_t>(RampComponent(r0, r1, i, count)),
                    static_cast<uint8_t>(RampComponent(g0, g1, i, count)),
                    static_cast<uint8_t>(RampComponent(b0, b1, i, count)));
  }
}

void ClearScreen(uint8_t colour) {
  uint8_t* frame = pc::VideoMemory();
  for (unsigned offset = 0; offset < 65536u; ++offset) frame[offset] = colour;
}

void PutPixel(int16_t x, int16_t y, uint8_t colour) {
  pc::VideoMemory()[FrameOffset(x, y)] = colour;
}

uint8_t GetPixel(int16_t x, int16_t y) {
  return pc::VideoMemory()[FrameOffset(x, y)];
}

void DrawSprite(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t* data,
                uint8_t offset) {
  uint8_t* frame = pc::VideoMemory();
  uint16_t dest = FrameOffset(x, y);
  for (int16_t row = 0; row < height; ++row) {
    for (int16_t column = 0; column < width; ++column) {
      frame[dest++] = static_cast<uint8_t>(*data++ + offset);
    }
    dest = static_cast<uint16_t>(dest + kRowBytes - width);
  }
}

void FillRect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
  uint8_t* frame = pc::VideoMemory();
  uint16_t start = FrameOffset(x, y);
  for (int16_t row = 0; row < height; ++row) {
    uint16_t dest = start;
    for (int16_t column = 0; column < width; ++column) frame[dest++] = colour;
    start = static_cast<uint16_t>(start + kRowBytes);
  }
}

}  // namespace vorblix::graphics
