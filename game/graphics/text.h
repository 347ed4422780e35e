// The built-in font with its shaded, outlined glyphs, the number formatter
// and the brick frames that box the panels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorblix::graphics {

// Built at compile time from the glyph table (font_glyphs.h).
extern const std::array<uint8_t, 6010> FontBlob;
extern int16_t TextColour;  // palette index of shade level 0: 0 or 16; starts at 16

void SelectFont(const uint8_t* font);
// The glyph record (width, height, pixels) or nullptr without a font.
const uint8_t* FindGlyph(uint8_t ch);
void BuildShadeTable();
void DrawGlyph(int16_t x, int16_t y, const uint8_t* glyph, int16_t shade);
void DrawGlyphOutlined(int16_t x, int16_t y, const uint8_t* glyph);
// Draws s from pen x and returns the pen after its last character.
int16_t DrawText(int16_t x, int16_t y, std::string_view s);
// The advance DrawText would return less x, without drawing or drawing
// random numbers: for centring a text before it is drawn.
int16_t TextAdvance(std::string_view s);
std::string FormatNumber(int32_t value, uint8_t width, char pad, bool group);
void DrawBrick(int16_t x, int16_t y, bool corner);
void DrawFrame(int16_t x, int16_t y, int16_t columns, int16_t rows);

}  // namespace vorblix::graphics
