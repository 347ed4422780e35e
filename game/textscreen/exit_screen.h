// The framed banner on the 80 x 25 text screen that the game leaves behind:
// a copy of the screen in memory, the small writers that fill it, and the
// last act of the program that shows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorblix::textscreen {

// 25 rows x 80 cells of (character, attribute), as in text memory.
extern uint8_t ScreenBuffer[4000];

// Set by the main program when it found no VGA and wrote kVgaRequired on the
// console: the exit screen then repeats that line on row 8, under the banner,
// and leaves the cursor on row 9, so the message stays readable.
extern bool VgaMissing;
inline constexpr std::string_view kVgaRequired = "VGA required!";

inline constexpr std::string_view kFreewareLine = "This game is freeware!";
inline constexpr std::string_view kContactLine =
    "Ideas and reports are welcome: leave a note for the Vorblix team";

// Cells count from column 1, row 1. Nothing is clipped to the row (a long run
// goes on in the next row), but cells outside the screen are never written.
void ScreenWrite(int16_t x, int16_t y, std::string_view s, uint8_t attr);
void ScreenFill(int16_t x, int16_t y, int16_t count, char ch, uint8_t attr);
void ScreenCentre(int16_t y, std::string_view s, uint8_t attr);
void ScreenBox(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t attr);

// Composes the whole exit screen in ScreenBuffer without showing it.
void BuildExitScreen();
// Builds and shows the exit screen, puts the cursor at column 1 of row 8 (row
// 9 when VgaMissing) and ends the program with exit code 0.
[[noreturn]] void ShowExitScreen();

}  // namespace vorblix::textscreen
