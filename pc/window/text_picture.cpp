// SPDX-License-Identifier: MIT
// The text screen drawn cell by cell from the console font's glyphs.
#include "pc/window/text_picture.h"

#include "pc/pc_time.h"
#include "pc/text_screen.h"

namespace pc::window {
namespace {

#include <console_glyphs.inc>

constexpr uint64_t kCursorRetraces = 16;
// The VGA's default cursor: the cell's scan lines 13 and 14.
constexpr int kCursorTop = 13;
constexpr int kCursorBottom = 14;

// cell_origin points into the full picture, so each row steps by the picture's width, not the
// cell's. All nine columns are written, leaving nothing of the previous cell.
void DrawCell(uint8_t code, uint8_t attribute, bool shown, uint8_t* cell_origin) {
  const uint8_t foreground = attribute & 0x0F;
  // Bit 7 is masked off because it means blink: attribute 9Eh gives foreground 14 on background 1,
  // blinking.
  const uint8_t background = (attribute >> 4) & 0x07;
  const bool blinking = (attribute & 0x80) != 0;
  const bool drawn = shown || !blinking;
  const bool line_drawing = code >= 0xC0 && code <= 0xDF;
  const uint8_t* glyph = Glyph(code);
  for (int y = 0; y < kCellHeight; ++y) {
    uint8_t* row = cell_origin + y * kTextPicture.width;
    // A hidden character becomes empty rows, so its background is still painted, in the ninth
    // column too.
    const uint8_t bits = drawn ? glyph[y] : 0;
    for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? foreground : background;
    row[8] = (line_drawing && (bits & 1)) ? foreground : background;
  }
}

}  // namespace

const uint8_t* Glyph(uint8_t code) {
  return kConsoleGlyphs[code];
}

// Phases 0 to 3 show both, characters only, cursor only, then neither: retrace 40 is phase 2, so
// the cursor alone shows.
TextBlink BlinkAt(uint64_t ns) {
  const uint64_t phase = detail::RetraceAt(ns) / kCursorRetraces;
  return {.characters_shown = (phase / 2) % 2 == 0, .cursor_shown = phase % 2 == 0};
}

// The cursor flips at every phase boundary, so the next boundary is the next change: from retrace
// 20 it is the start of retrace 32.
uint64_t NextBlinkChange(uint64_t ns) {
  const uint64_t phase = detail::RetraceAt(ns) / kCursorRetraces;
  return detail::RetraceStart((phase + 1) * kCursorRetraces);
}

void DrawTextPicture(const uint8_t* cells, int cursor_column, int cursor_row, TextBlink blink,
                     uint8_t* pixels) {
  for (int row = 0; row < detail::kTextRows; ++row) {
    for (int column = 0; column < detail::kTextColumns; ++column) {
      const uint8_t* cell = cells + (row * detail::kTextColumns + column) * 2;
      DrawCell(cell[0], cell[1], blink.characters_shown,
               pixels + row * kCellHeight * kTextPicture.width + column * kCellWidth);
    }
  }
  // This check also keeps the attribute read below inside the cells.
  if (!blink.cursor_shown || cursor_column < 0 || cursor_column >= detail::kTextColumns ||
      cursor_row < 0 || cursor_row >= detail::kTextRows) {
    return;
  }
  const uint8_t colour = cells[(cursor_row * detail::kTextColumns + cursor_column) * 2 + 1] & 0x0F;
  for (int y = kCursorTop; y <= kCursorBottom; ++y) {
    uint8_t* row =
        pixels + (cursor_row * kCellHeight + y) * kTextPicture.width + cursor_column * kCellWidth;
    for (int x = 0; x < kCellWidth; ++x) row[x] = colour;
  }
}

}  // namespace pc::window
