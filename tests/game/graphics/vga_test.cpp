// SPDX-License-Identifier: MIT
// The frame and palette primitives: the ramp's truncation and clamping, the
// 16-bit frame offsets that wrap, and the opaque sprite with its offset.
#include <gtest/gtest.h>

#include <array>

#include "game/graphics/block.h"
#include "game/graphics/vga.h"
#include "pc/video.h"

namespace vorblix::graphics {
namespace {

std::array<uint8_t, 3> Entry(int index) {
  std::array<uint8_t, 3> rgb{};
  pc::GetPaletteEntry(static_cast<uint8_t>(index), &rgb[0], &rgb[1], &rgb[2]);
  return rgb;
}

using Rgb = std::array<uint8_t, 3>;

TEST(PaletteRamp, Examples) {
  PaletteRamp(50, 5, 0, 0, 0, 60, 60, 60);
  EXPECT_EQ(Entry(50), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(51), (Rgb{12, 12, 12}));
  EXPECT_EQ(Entry(54), (Rgb{48, 48, 48}));

  PaletteRamp(0, 16, 0, 0, 0, 65, 75, 85);  // the blue-grey text ramp
  EXPECT_EQ(Entry(1), (Rgb{4, 4, 5}));
  EXPECT_EQ(Entry(12), (Rgb{48, 56, 63}));
  EXPECT_EQ(Entry(15), (Rgb{60, 63, 63}));

  PaletteRamp(16, 16, 5, 5, 5, 85, 65, 45);  // the gold text ramp
  EXPECT_EQ(Entry(16), (Rgb{5, 5, 5}));
  EXPECT_EQ(Entry(21), (Rgb{30, 23, 17}));
  EXPECT_EQ(Entry(31), (Rgb{63, 61, 42}));

  PaletteRamp(100, 4, 10, 20, 30, -40, 20, 100);  // below 0 becomes 0
  EXPECT_EQ(Entry(103), (Rgb{0, 20, 63}));
}

TEST(PaletteRamp, CountOfZeroOrLessWritesNothingAndOneWritesTheStart) {
  SetPaletteEntry(200, 1, 2, 3);
  PaletteRamp(200, 0, 9, 9, 9, 9, 9, 9);
  PaletteRamp(200, -3, 9, 9, 9, 9, 9, 9);
  EXPECT_EQ(Entry(200), (Rgb{1, 2, 3}));
  PaletteRamp(200, 1, 7, 8, 9, 60, 60, 60);
  EXPECT_EQ(Entry(200), (Rgb{7, 8, 9}));
}

TEST(PaletteRamp, ProductKeptToSixteenBits) {
  // (63 - 0) * 600 = 37,800 is -27,736 in 16 bits: -27,736 / 601 = -46,
  // clamped to 0, where a wider product would give 62.
  PaletteRamp(0, 601, 0, 0, 0, 63, 0, 0);
  EXPECT_EQ(Entry(600 % 256)[0], 0);
}

TEST(Frame, OffsetsWrapAtTheSegmentAndRowsRunOn) {
  uint8_t* frame = pc::VideoMemory();
  ClearScreen(7);
  EXPECT_EQ(frame[65535], 7) << "the hidden tail is cleared too";
  PutPixel(320, 0, 9);  // past x 319: the next row
  EXPECT_EQ(GetPixel(0, 1), 9);
  PutPixel(0, 205, 11);  // 205 * 320 = 65,600: wraps to 64
  EXPECT_EQ(frame[64], 11);
  PutPixel(-1, 0, 12);  // offset -1 is 65,535
  EXPECT_EQ(frame[65535], 12);
  FillRect(318, 10, 4, 1, 13);  // reaches into the next row
  EXPECT_EQ(GetPixel(1, 11), 13);
  EXPECT_EQ(GetPixel(2, 11), 7);
  FillRect(5, 5, 0, 3, 14);
  FillRect(5, 5, 3, 0, 14);
  EXPECT_EQ(GetPixel(5, 5), 7);
}

TEST(DrawSprite, AddsTheOffsetModulo256AndIsOpaque) {
  const uint8_t data[] = {250, 0, 1, 2};
  ClearScreen(99);
  DrawSprite(10, 20, 2, 2, data, 10);
  EXPECT_EQ(GetPixel(10, 20), 4);
  EXPECT_EQ(GetPixel(11, 20), 10) << "0 is not transparent";
  EXPECT_EQ(GetPixel(10, 21), 11);
  EXPECT_EQ(GetPixel(11, 21), 12);
  EXPECT_EQ(GetPixel(12, 20), 99);
}

TEST(DrawBlock, UsesTheFiveEntriesOfItsColourGroup) {
  ClearScreen(0);
  DrawBlock(16, 14, 1);
  EXPECT_EQ(GetPixel(16, 14), 56);
  EXPECT_EQ(GetPixel(33, 27), 55);
  EXPECT_EQ(GetPixel(17, 15), 59);
  DrawBlock(16, 14, 40);
  EXPECT_EQ(GetPixel(17, 15), 254);
  EXPECT_EQ(GetPixel(33, 27), 250);
}

}  // namespace
}  // namespace vorblix::graphics
