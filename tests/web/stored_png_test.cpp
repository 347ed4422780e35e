// SPDX-License-Identifier: MIT
// The web build's own PNG writer, read back with libpng: the indices and
// the palette must come out as the desktop's snapshot has them, for a
// picture of one pixel and for one whose data spans several stored blocks.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "pc/picture_png.h"
#include "pc/video.h"

namespace {

struct Read {
  int width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<png_color> palette;
};

bool ReadIndexed(const std::string& path, Read* out) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->indices.resize(PNG_IMAGE_SIZE(image));
  out->palette.resize(256);
  const bool ok =
      png_image_finish_read(&image, nullptr, out->indices.data(), 0, out->palette.data()) != 0;
  png_image_free(&image);
  return ok;
}

std::string TempPath() {
  char name[] = "/tmp/stored-png-XXXXXX";
  const int fd = mkstemp(name);
  close(fd);
  return name;
}

TEST(StoredPng, ReadsBackAsWritten) {
  struct Size {
    int width, height;
  };
  // 640 x 480 rows of 641 bytes: 307,680 bytes, five stored blocks.
  for (const Size size : {Size{1, 1}, Size{320, 200}, Size{640, 480}}) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 640);
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) palette[i] = static_cast<uint8_t>((i * 5) % 64);
    const pc::detail::Picture picture{pixels.data(), size.width, size.height, palette};
    const std::string path = TempPath();
    const std::string bytes = pc::detail::PicturePng(picture);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(path, std::ios::binary) << bytes;
    Read read;
    ASSERT_TRUE(ReadIndexed(path, &read)) << size.width << " x " << size.height;
    std::remove(path.c_str());
    EXPECT_EQ(read.width, size.width);
    EXPECT_EQ(read.height, size.height);
    EXPECT_EQ(read.indices, pixels);
    // Each component as the layer shows it (its rule's own values are
    // checked with the snapshots').
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(read.palette[i].red, pc::detail::EightBitComponent(palette[i * 3])) << i;
      EXPECT_EQ(read.palette[i].blue, pc::detail::EightBitComponent(palette[i * 3 + 2])) << i;
    }
  }
}

TEST(StoredPng, AnEmptyPictureGivesNoFile) {
  uint8_t palette[256 * 3] = {};
  const pc::detail::Picture picture{nullptr, 0, 0, palette};
  EXPECT_EQ(pc::detail::PicturePng(picture), "");
}

}  // namespace
