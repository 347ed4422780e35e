// SPDX-License-Identifier: MIT
// The snapshot's PNG encoder: a buffer too small is told the size the file
// needs, and a buffer of that size takes the picture, whose
// indices and colours read back as the display had them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/png/picture_encoder.h"
#include "tests/support/files.h"
#include "tests/support/png_image.h"

namespace {

TEST(PictureEncoder, ABufferTooSmallIsToldTheSizeAndOneOfThatSizeTakesThePicture) {
  // Noise, which does not compress: the file is larger than the pixels.
  std::vector<uint8_t> pixels(64 * 48);
  uint32_t noise = 12345;
  for (uint8_t& pixel : pixels)
    pixel = static_cast<uint8_t>((noise = noise * 1103515245 + 12345) >> 24);
  uint8_t palette[256 * 3];
  for (int i = 0; i < 256 * 3; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  const pc::detail::Picture picture{pixels.data(), 64, 48, palette};

  std::string small(pixels.size(), '\0');
  const size_t needed = pc::detail::EncodePicturePng(&picture, small.data(), small.size());
  EXPECT_GT(needed, small.size());

  std::string bytes(needed, '\0');
  ASSERT_EQ(pc::detail::EncodePicturePng(&picture, bytes.data(), bytes.size()), needed);
  const support::TempFolder folder;
  ASSERT_TRUE(support::WriteFile(folder.dir + "/noise.png", bytes));
  support::IndexedImage image;
  ASSERT_TRUE(support::ReadIndexedPng(folder.dir + "/noise.png", &image));
  EXPECT_EQ(image.pixels, pixels);
  EXPECT_EQ(image.palette[63], 255);  // six-bit 63 is eight-bit 255
}

}  // namespace
