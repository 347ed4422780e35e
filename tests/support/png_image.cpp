// SPDX-License-Identifier: MIT
#include "tests/support/png_image.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace support {

// Reads a PNG through libpng, accepts it only if it is 8-bit with a palette, and copies the rows
// into one packed block with the palette beside it. Success and failure both leave through the
// same clean-up at the end.
bool ReadIndexedPng(const std::string& path, IndexedImage* image) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // libpng reports an error by jumping back here with a non-zero value; the block is then skipped
  // with ok still false.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE &&
        png_get_bit_depth(png, info) == 8) {
      image->width = static_cast<int>(png_get_image_width(png, info));
      image->height = static_cast<int>(png_get_image_height(png, info));
      png_bytepp rows = png_get_rows(png, info);
      image->pixels.resize(static_cast<size_t>(image->width) * image->height);
      for (int y = 0; y < image->height; ++y)
        std::memcpy(&image->pixels[static_cast<size_t>(y) * image->width], rows[y],
                    static_cast<size_t>(image->width));
      png_colorp colours = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &colours, &count);
      // Zeroed to 768 bytes first: with 16 colours in the file, entries 16 to 255 stay black and
      // any pixel value has an entry.
      image->palette.assign(256 * 3, 0);
      image->palette_entries = count;
      for (int i = 0; i < count && i < 256; ++i) {
        image->palette[3 * i] = colours[i].red;
        image->palette[3 * i + 1] = colours[i].green;
        image->palette[3 * i + 2] = colours[i].blue;
      }
      ok = true;
    }
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  std::fclose(file);
  return ok;
}

}  // namespace support
