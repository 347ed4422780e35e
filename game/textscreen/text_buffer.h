// SPDX-License-Identifier: MIT
// The memory copy of the 80 x 25 colour text screen and the four writers
// that fill it, in the layout of text memory (character, then attribute).
#pragma once

#include <cstdint>
#include <string_view>

namespace vorblix::textscreen {

// 25 rows x 80 cells of (character, attribute), as in text memory.
extern uint8_t ScreenBuffer[4000];

// Cells count from column 1, row 1. Nothing is clipped to the row (a long run
// goes on in the next row), but cells outside the screen are never written.
void ScreenWrite(int16_t x, int16_t y, std::string_view s, uint8_t attr);
void ScreenFill(int16_t x, int16_t y, int16_t count, char ch, uint8_t attr);
void ScreenCentre(int16_t y, std::string_view s, uint8_t attr);
void ScreenBox(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t attr);

}  // namespace vorblix::textscreen
