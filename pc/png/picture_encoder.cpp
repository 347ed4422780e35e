// SPDX-License-Identifier: MIT
// The picture's PNG through libpng's simplified writer, the palette as a
// 256-entry colour map.
#include "pc/png/picture_encoder.h"

#include <png.h>

namespace pc::detail {

size_t EncodePicturePng(const Picture* picture, void* memory, size_t capacity) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = EightBitComponent(picture->palette[i * 3]);
    colours[i].green = EightBitComponent(picture->palette[i * 3 + 1]);
    colours[i].blue = EightBitComponent(picture->palette[i * 3 + 2]);
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture->width);
  image.height = static_cast<png_uint_32>(picture->height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  png_alloc_size_t size = capacity;
  const bool written = png_image_write_to_memory(&image, capacity > 0 ? memory : nullptr, &size, 0,
                                                 picture->pixels, picture->width, colours) != 0;
  png_image_free(&image);
  // A buffer too small fails with the size the file needs, more than was
  // given; any other failure leaves the size as it was.
  return written || size > capacity ? size : 0;
}

}  // namespace pc::detail
