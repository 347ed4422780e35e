// SPDX-License-Identifier: MIT
// The embedded font blob, built at compile time from the glyph table, and the
// lookup that finds a character's record in whichever blob is selected.
//
// Layout: "FON", count n, n character codes, n 16-bit little-endian offsets
// counted from the start of the offset table, then the records (width,
// height, one byte per pixel, 0 or 1). For this font n = 96, the table
// starts at 100, and the first offset is 2n = 192 (blob offset 292).
#include "game/graphics/font.h"

#include "game/graphics/font_glyphs.h"

namespace vorblix::graphics {

namespace {

constexpr int kListStart = 4;
constexpr int kTableStart = kListStart + kGlyphCount;

constexpr std::array<uint8_t, 6010> BuildFontBlob() {
  std::array<uint8_t, 6010> blob{};
  blob[0] = 'F';
  blob[1] = 'O';
  blob[2] = 'N';
  blob[3] = kGlyphCount;
  int record = kTableStart + 2 * kGlyphCount;
  for (int g = 0; g < kGlyphCount; ++g) {
    const GlyphBits& glyph = kGlyphTable[g];
    blob[kListStart + g] = glyph.code;
    const int offset = record - kTableStart;
    blob[kTableStart + 2 * g] = static_cast<uint8_t>(offset & 0xFF);
    blob[kTableStart + 2 * g + 1] = static_cast<uint8_t>(offset >> 8);
    blob[record++] = glyph.width;
    blob[record++] = kGlyphHeight;
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int c = 0; c < glyph.width; ++c) {
        blob[record++] = static_cast<uint8_t>((glyph.rows[r] >> (glyph.width - 1 - c)) & 1);
      }
    }
  }
  return blob;
}

constexpr int BlobSize() {
  int size = kTableStart + 2 * kGlyphCount;
  for (const GlyphBits& glyph : kGlyphTable) size += 2 + glyph.width * kGlyphHeight;
  return size;
}
static_assert(BlobSize() == 6010, "the glyph table must fill the blob exactly");

const uint8_t* CurrentFont = nullptr;

}  // namespace

constinit const std::array<uint8_t, 6010> FontBlob = BuildFontBlob();

void SelectFont(const uint8_t* font) {
  CurrentFont = font;
}

const uint8_t* FindGlyph(uint8_t ch) {
  if (CurrentFont == nullptr) return nullptr;
  if (CurrentFont[0] != 'F' || CurrentFont[1] != 'O' || CurrentFont[2] != 'N') return nullptr;
  const int n = CurrentFont[3];
  if (n == 0) return nullptr;
  const uint8_t* list = CurrentFont + kListStart;
  const uint8_t* table = list + n;
  int position = n - 1;  // no match: the last glyph, the hollow box
  for (int i = 0; i < n; ++i) {
    if (list[i] == ch) {
      position = i;
      break;
    }
  }
  const int offset = table[2 * position] | (table[2 * position + 1] << 8);
  return table + offset;
}

}  // namespace vorblix::graphics
