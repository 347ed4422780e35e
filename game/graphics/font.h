// SPDX-License-Identifier: MIT
// The built-in font: the blob built at compile time from the glyph table
// (font_glyphs.h), and the lookup of a character's record in whichever blob
// is selected.
#pragma once

#include <array>
#include <cstdint>

namespace vorblix::graphics {

extern const std::array<uint8_t, 6010> FontBlob;

void SelectFont(const uint8_t* font);
// The glyph record (width, height, pixels) or nullptr without a font.
const uint8_t* FindGlyph(uint8_t ch);

}  // namespace vorblix::graphics
