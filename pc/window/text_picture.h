// SPDX-License-Identifier: MIT
// The text screen as the window draws it when there is no terminal to show
// it on: 80 x 25 cells of 9 x 16 pixels (720 x 400, the VGA's own text
// picture) in the 16 text colours, with the blink and the cursor, glyphs
// from a console font (made at build time by tools/console_font.py).
#pragma once

#include <cstdint>

#include "pc/window/layout.h"

namespace pc::window {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr Size kTextPicture{80 * kCellWidth, 25 * kCellHeight};

// The 8 x 16 glyph of a character code: 16 rows, bit 7 the leftmost pixel.
const uint8_t* Glyph(uint8_t code);

// What blinks, at a moment: characters with the blink bit, and the cursor.
struct TextBlink {
  bool characters_shown = true;
  bool cursor_shown = true;
};
// The blink at `ns` of the program's time: the cursor turns every 16
// retraces, the blinking characters every 32, as on the VGA.
TextBlink BlinkAt(uint64_t ns);
// The first moment after `ns` at which BlinkAt changes.
uint64_t NextBlinkChange(uint64_t ns);

// Draws the 80 x 25 cells (character, attribute) into `pixels`
// (kTextPicture, colour indices 0 to 15). Attribute bit 7 blinks the
// character, leaving eight background colours; the line-drawing codes C0h to
// DFh fill the ninth column with their eighth, the others leave it blank.
void DrawTextPicture(const uint8_t* cells, int cursor_column, int cursor_row, TextBlink blink,
                     uint8_t* pixels);

}  // namespace pc::window
