// SPDX-License-Identifier: MIT
// The embedded font and text drawing: the blob's layout, the glyph lookup
// with its hollow-box fallback, pen advances (spaces, backspace arrows), the
// shade clamping, and the number formatter.
#include <gtest/gtest.h>

#include "game/core/random.h"
#include "game/graphics/font.h"
#include "game/graphics/format_number.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"

namespace vorblix::graphics {
namespace {

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    SelectFont(FontBlob.data());
    BuildShadeTable();
    TextColour = 16;
  }
};

TEST_F(Text, BlobLayout) {
  EXPECT_EQ(FontBlob[0], 'F');
  EXPECT_EQ(FontBlob[1], 'O');
  EXPECT_EQ(FontBlob[2], 'N');
  EXPECT_EQ(FontBlob[3], 96);
  EXPECT_EQ(FontBlob[4], 0x20);
  EXPECT_EQ(FontBlob[4 + 94], 0x7E);
  EXPECT_EQ(FontBlob[4 + 95], 0xFF);
  EXPECT_EQ(FontBlob[100] | (FontBlob[101] << 8), 192) << "the first record follows the table";
  // The space: 7 wide, 9 high, all background; then "!" with ink at column 7
  // of its first row ("06" in three bits: 1 1 0).
  EXPECT_EQ(FontBlob[292], 7);
  EXPECT_EQ(FontBlob[293], 9);
  const int exclamation = 292 + 2 + 63;
  EXPECT_EQ(FontBlob[exclamation], 3);
  EXPECT_EQ(FontBlob[exclamation + 2], 1);
  EXPECT_EQ(FontBlob[exclamation + 3], 1);
  EXPECT_EQ(FontBlob[exclamation + 4], 0);
  // The last record, the hollow box, ends at the blob's last byte: its last
  // two rows are blank, its fifth row "66" is 1 1 0 0 1 1 0.
  EXPECT_EQ(FontBlob[6010 - 7 * 9 - 2], 7);
  EXPECT_EQ(FontBlob[6010 - 7 * 5 + 1], 1);
  EXPECT_EQ(FontBlob[6010 - 7 * 5 + 3], 0);
}

TEST_F(Text, FindGlyphFallsBackToTheHollowBox) {
  const uint8_t* box = FindGlyph(0xFF);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box[0], 7);
  for (const uint8_t ch : {uint8_t{8}, uint8_t{9}, uint8_t{0x80}, uint8_t{0x7F}, uint8_t{0}}) {
    EXPECT_EQ(FindGlyph(ch), box) << int{ch};
  }
  EXPECT_EQ(FindGlyph('M')[0], 9);
  EXPECT_EQ(FindGlyph('i')[0], 3);
  SelectFont(nullptr);
  EXPECT_EQ(FindGlyph('A'), nullptr);
  const uint8_t bad[8] = {'F', 'O', 'X', 1, 'A', 0, 2, 0};
  SelectFont(bad);
  EXPECT_EQ(FindGlyph('A'), nullptr);
}

TEST_F(Text, Advances) {
  struct Case {
    const char* text;
    int advance;
  };
  const Case cases[] = {
      {"", 0},         {"SCORE:", 41},       {"TOP SCORE:", 68},
      {"NEXT:", 33},   {"INSTRUCTIONS", 79}, {"0123456789", 70},
      {" ", 4},        {"<\b-\b-", 10},  // the left arrow
      {"-\b-\b>", 10},                   // the right arrow
      {"\bA", 4},                        // a backspace first moves the pen to x - 3
      {"\t", 7},                         // outside the font: the hollow box
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextAdvance(c.text), c.advance) << c.text;
    EXPECT_EQ(DrawText(100, 50, c.text), 100 + c.advance) << c.text;
  }
}

TEST_F(Text, DrawingUsesTwoDrawsPerCellAndStaysInTheRamp) {
  ClearScreen(0);
  core::RandomSeed = 12345;
  DrawText(100, 50, "M");
  uint32_t expected = 12345;
  for (int i = 0; i < 18 * 9 * 9; ++i) expected = expected * 134775813u + 1u;
  EXPECT_EQ(core::RandomSeed, expected) << "18 x width x height draws for an outlined glyph";
  int inked = 0;
  for (int y = 49; y <= 61; ++y) {
    for (int x = 99; x <= 111; ++x) {
      const uint8_t p = GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (p == 0) continue;
      ++inked;
      EXPECT_GE(p, 16);
      EXPECT_LE(p, 31);
    }
  }
  EXPECT_GT(inked, 20);
  // A backspace draws nothing and draws no numbers.
  core::RandomSeed = 7;
  DrawText(0, 0, "\b");
  EXPECT_EQ(core::RandomSeed, 7u);
}

TEST(FormatNumber, Examples) {
  struct Case {
    int32_t value;
    uint8_t width;
    char pad;
    bool group;
    const char* text;
  };
  const Case cases[] = {
      {0, 10, '0', false, "0000000000"},
      {42, 1, ' ', false, "42"},
      {5000, 6, ' ', true, " 5,000"},
      {5000, 6, '0', true, "05,000"},
      {-35, 5, ' ', false, "  -35"},
      {1234567, 10, '0', false, "0001234567"},
      {-2147483647 - 1, 1, ' ', false, "-2147483648"},
      {1234567, 10, ' ', true, " 1,234,567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.width, c.pad, c.group), c.text) << c.value;
  }
}

}  // namespace
}  // namespace vorblix::graphics
