// SPDX-License-Identifier: MIT
// The frame and palette primitives: mode control, the retrace waits, palette
// writes and five pixel operations, none of which clips. Offsets are 16-bit
// and wrap at 65,536 as they do in the video segment.
#pragma once

#include <cstdint>

namespace vorblix::graphics {

bool VgaPresent();
uint8_t GetVideoMode();
void SetVideoMode(uint8_t mode);
void WaitRetraceEnd();
void WaitRetraceStart();
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void PaletteRamp(int16_t first, int16_t count, int16_t r0, int16_t g0, int16_t b0, int16_t r1,
                 int16_t g1, int16_t b1);
void ClearScreen(uint8_t colour);
void PutPixel(int16_t x, int16_t y, uint8_t colour);
uint8_t GetPixel(int16_t x, int16_t y);
void DrawSprite(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t* data,
                uint8_t offset);
void FillRect(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour);

}  // namespace vorblix::graphics
