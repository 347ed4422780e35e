// SPDX-License-Identifier: MIT
// The paused picture: dimmed, "PAUSED" in white in the middle, the PC's own
// picture and palette untouched, on a picture that uses every colour.
#include "pc/window/pause_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pc::window {
namespace {

TEST(PausePicture, DimsThePictureAndWritesTheWordInWhite) {
  for (const int width : {320, 640}) {
    const int height = width * 5 / 8;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 % 256);
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256 * 3; ++i) palette[i] = static_cast<uint8_t>(i % 3 == 0 ? 63 : i % 64);
    const std::vector<uint8_t> pixels_before = pixels;
    const std::vector<uint8_t> palette_before(palette, palette + sizeof palette);

    PausedPicture paused;
    const detail::Picture shown =
        DrawPausedPicture({pixels.data(), width, height, palette}, &paused);
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    EXPECT_EQ(pixels, pixels_before);
    EXPECT_EQ(std::vector<uint8_t>(palette, palette + sizeof palette), palette_before);

    int white = 0, left = width, right = 0, top = height, bottom = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* rgb = shown.palette + shown.pixels[y * width + x] * 3;
        if (rgb[0] == 63 && rgb[1] == 63 && rgb[2] == 63) {
          ++white;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
          continue;
        }
        // Everything else is at most a third as bright as anything was.
        EXPECT_LE(rgb[0], 21) << x << "," << y;
      }
    }
    // Six letters of a 16-line font, near the middle, at the picture's scale.
    const int zoom = width / 320;
    EXPECT_GT(white, 6 * 10 * zoom * zoom) << width;
    EXPECT_LT(right - left, 6 * 8 * zoom) << width;
    EXPECT_LT(bottom - top, 16 * zoom) << width;
    EXPECT_NEAR((left + right) / 2, width / 2, 4 * zoom) << width;
    EXPECT_NEAR((top + bottom) / 2, height / 2, 8 * zoom) << width;
  }
}

}  // namespace
}  // namespace pc::window
