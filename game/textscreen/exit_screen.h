// The framed banner on the 80 x 25 text screen that the game leaves behind.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorblix::textscreen {

// 25 rows x 80 cells of (character, attribute), as in text memory.
extern uint8_t ScreenBuffer[4000];

void ScreenWrite(int16_t x, int16_t y, std::string_view s, uint8_t attr);
void ScreenFill(int16_t x, int16_t y, int16_t count, char ch, uint8_t attr);
void ScreenCentre(int16_t y, std::string_view s, uint8_t attr);
void ScreenBox(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t attr);
// Builds and shows the exit screen, puts the cursor at column 1 of row 8 and
// ends the program with exit code 0.
[[noreturn]] void ShowExitScreen();

}  // namespace vorblix::textscreen
