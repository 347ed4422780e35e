// SPDX-License-Identifier: MIT
// The framed banner on the 80 x 25 text screen that the game leaves behind,
// composed in the screen's memory copy (text_buffer.h), and the last act of
// the program that shows it.
#pragma once

#include <string_view>

namespace vorblix::textscreen {

// Set by the main program when it found no VGA and wrote kVgaRequired on the
// console: the exit screen then repeats that line on row 8, under the banner,
// and leaves the cursor on row 9, so the message stays readable.
extern bool VgaMissing;
inline constexpr std::string_view kVgaRequired = "VGA required!";

inline constexpr std::string_view kFreewareLine = "This game is freeware!";
inline constexpr std::string_view kContactLine =
    "Ideas and reports are welcome: leave a note for the Vorblix team";

// Composes the whole exit screen in ScreenBuffer without showing it.
void BuildExitScreen();
// Builds and shows the exit screen, puts the cursor at column 1 of row 8 (row
// 9 when VgaMissing) and ends the program with exit code `code` (0, or 1
// when the table was lost).
[[noreturn]] void ShowExitScreen(int code = 0);

}  // namespace vorblix::textscreen
