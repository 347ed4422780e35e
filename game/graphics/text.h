// SPDX-License-Identifier: MIT
// Text in the built-in font: shaded, outlined glyphs drawn in one of the two
// text ramps, and the pen that moves from one character to the next.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorblix::graphics {

extern int16_t TextColour;  // palette index of shade level 0: 0 or 16; starts at 16

void BuildShadeTable();
// How far the pen moves for character ch drawn with glyph (its record, as
// FindGlyph gives it): the glyph's width, 3 less for a space, and 10 back
// for a backspace, which draws nothing. 0 without a font.
int16_t PenAdvance(uint8_t ch, const uint8_t* glyph);
void DrawGlyph(int16_t x, int16_t y, const uint8_t* glyph, int16_t shade);
void DrawGlyphOutlined(int16_t x, int16_t y, const uint8_t* glyph);
// Draws s from pen x and returns the pen after its last character.
int16_t DrawText(int16_t x, int16_t y, std::string_view s);
// The advance DrawText would return less x, without drawing or drawing
// random numbers: for centring a text before it is drawn.
int16_t TextAdvance(std::string_view s);

}  // namespace vorblix::graphics
