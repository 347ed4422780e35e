// SPDX-License-Identifier: MIT
// The screen mode and centring a picture size gets, and the bank shift a
// VESA window's size and granularity give.
#include <gtest/gtest.h>

#include "viewer/modes.h"

namespace {

TEST(KwPlacePicture, ChoosesTheSmallestModeAndCentres) {
  const struct {
    uint16_t w, h, mode, width, height, x, y;
  } cases[] = {
      {320, 200, 0x13, 320, 200, 0, 0},       {100, 50, 0x13, 320, 200, 110, 75},
      {319, 199, 0x13, 320, 200, 0, 0},  // halves rounded down
      {1, 1, 0x13, 320, 200, 159, 99},        {0, 0, 0x13, 320, 200, 160, 100},
      {321, 200, 0x101, 640, 480, 159, 140},  {320, 201, 0x101, 640, 480, 160, 139},
      {640, 480, 0x101, 640, 480, 0, 0},      {641, 480, 0x103, 800, 600, 79, 60},
      {640, 481, 0x103, 800, 600, 80, 59},    {800, 600, 0x103, 800, 600, 0, 0},
      {100, 601, 0x105, 1024, 768, 462, 83},  {1024, 768, 0x105, 1024, 768, 0, 0},
      {1025, 768, 0x105, 1024, 768, 0, 0},  // too large: top left, clipped
      {1024, 769, 0x105, 1024, 768, 0, 0},    {10, 65535, 0x105, 1024, 768, 0, 0},
      {65535, 65535, 0x105, 1024, 768, 0, 0},
  };
  for (const auto& c : cases) {
    kw::PlacePicture(c.w, c.h);
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    EXPECT_EQ(kw::ScreenMode, c.mode);
    EXPECT_EQ(kw::ScreenWidth, c.width);
    EXPECT_EQ(kw::ScreenHeight, c.height);
    EXPECT_EQ(kw::OffsetX, c.x);
    EXPECT_EQ(kw::OffsetY, c.y);
  }
}

TEST(KwBankShift, FollowsWindowSizeOverGranularity) {
  const struct {
    uint16_t size, granularity;
    uint8_t shift;
  } cases[] = {
      {64, 1, 6},  {64, 2, 5},  {64, 4, 4},  {64, 8, 3},
      {64, 16, 2}, {64, 32, 1}, {64, 64, 0}, {32, 64, 0},  // quotient 1 and 0
      {64, 3, 0},                                          // quotient 21: none of the powers
      {128, 1, 0},                                         // quotient 128: above the table
      {96, 3, 5},                                          // only the quotient counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kw::BankShiftFor(c.size, c.granularity), c.shift)
        << "size " << c.size << " granularity " << c.granularity;
  }
}

}  // namespace
