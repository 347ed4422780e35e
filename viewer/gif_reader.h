// SPDX-License-Identifier: MIT
// The GIF reader apart from the file and the display: the header, the colour
// tables, the block loop and every image block, reported through a few hooks
// and ended with a result code that ShowPicture turns into the run's end.
#pragma once

#include <cstdint>

#include "viewer/gif_input.h"
#include "viewer/lzw.h"

namespace kw::gif {

enum class GifResult : uint8_t {
  kTrailer,       // the trailer was reached: every image block was drawn
  kReadError,     // read error, or end of file before the trailer
  kNotGif,        // the signature is neither GIF87a nor GIF89a
  kUnknownBlock,  // a byte between blocks that is not 0, ";", "!" or ","
};

// Where the reader's bytes come from and where the picture goes.
struct GifHooks {
  ReadFunction read;
  void (*place_picture)(uint16_t width, uint16_t height);
  void (*enter_picture_mode)();
  void (*load_palette)(const uint8_t* rgb, unsigned count);  // 6-bit triples
  PutLineFunction put_line;
};

// The 13 bytes at the start of the file, and the colour tables, each
// component already reduced to 6 bits.
extern uint8_t ScreenDescriptor[13];
extern uint8_t GlobalPalette[256 * 3];
extern unsigned GlobalCount;
extern uint8_t LocalPalette[256 * 3];
// The descriptor of the image block being read, or read last.
extern ImageDescriptor Image;

// Reads one GIF file from its first byte to its trailer. `read_buffer` holds
// 65,536 bytes, `decode_area` 40,976.
GifResult ReadGif(const GifHooks& hooks, uint8_t* read_buffer, uint8_t* decode_area);

}  // namespace kw::gif
