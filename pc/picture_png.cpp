// SPDX-License-Identifier: MIT
// The picture snapshot's bytes through libpng: the display bytes as the
// indices of a 256-entry colour map.
#include "pc/picture_png.h"

#include <png.h>

namespace pc::detail {

std::string PicturePng(const Picture& picture) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = EightBitComponent(picture.palette[i * 3]);
    colours[i].green = EightBitComponent(picture.palette[i * 3 + 1]);
    colours[i].blue = EightBitComponent(picture.palette[i * 3 + 2]);
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  // Once for the size, once for the bytes.
  png_alloc_size_t size = 0;
  std::string bytes;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels, picture.width,
                                colours) != 0) {
    bytes.resize(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels, picture.width,
                                  colours) == 0) {
      size = 0;
    }
    bytes.resize(size);
  }
  png_image_free(&image);
  return bytes;
}

}  // namespace pc::detail
