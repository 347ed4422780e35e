// SPDX-License-Identifier: MIT
// The streaming LZW decoder of one GIF image block: codes from the data
// sub-blocks, strings written forward into the line buffer, and every
// completed row handed to a row sink in interlaced or plain order.
#pragma once

#include <cstdint>

namespace kw::gif {

// The 9 bytes after an image separator.
struct ImageDescriptor {
  uint16_t left, top, width, height;
  uint8_t packed;  // bit 7 local colour table, bit 6 interlaced, bits 0-2 table size
};

inline constexpr uint8_t kInterlacedBit = 0x40;

// DecodeArea, 40,976 bytes: the decode stack at 0 (a string on its way into
// rows), the line buffer of 8,208 bytes behind the first 32,768.
inline constexpr unsigned kStackBytes = 8192;
inline constexpr unsigned kLineOffset = 32768;
inline constexpr unsigned kLineBytes = 8208;

using PutLineFunction = void (*)(uint16_t row, uint16_t left, uint16_t top, uint16_t width,
                                 const uint8_t* pixels);

// Decodes the image data that follows `image`'s descriptor and colour table:
// MinCodeSize, then the data sub-blocks up to and including the zero-length
// one. Rows wider than the line buffer are handed over cut to its 8,208
// pixels. Damaged data ends the image early, never the buffers' bounds; a
// failed read (ReadFailed) ends it at once.
void DecodeImage(const ImageDescriptor& image, PutLineFunction put_line, uint8_t* decode_area);

}  // namespace kw::gif
