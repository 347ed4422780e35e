// SPDX-License-Identifier: MIT
// The text screen as the window draws it: the font's glyphs, the colours of
// an attribute, the blink, the ninth column and the cursor.
#include "pc/window/text_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "pc/pc_time.h"
#include "pc/text_screen.h"

namespace pc::window {
namespace {

constexpr int kCells = detail::kTextColumns * detail::kTextRows;

struct Screen {
  uint8_t cells[kCells * 2];
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kTextPicture.width * kTextPicture.height);
  Screen() {
    for (int i = 0; i < kCells; ++i) {
      cells[i * 2] = ' ';
      cells[i * 2 + 1] = 0x07;
    }
  }
  void Put(int column, int row, uint8_t code, uint8_t attribute) {
    cells[(row * detail::kTextColumns + column) * 2] = code;
    cells[(row * detail::kTextColumns + column) * 2 + 1] = attribute;
  }
  uint8_t At(int column, int row, int x, int y) const {
    return pixels[(row * kCellHeight + y) * kTextPicture.width + column * kCellWidth + x];
  }
  // The colours found in a cell.
  std::set<int> Colours(int column, int row) const {
    std::set<int> found;
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x) found.insert(At(column, row, x, y));
    return found;
  }
  void Draw(TextBlink blink, int cursor_column = -1, int cursor_row = -1) {
    DrawTextPicture(cells, cursor_column, cursor_row, blink, pixels.data());
  }
};

bool Empty(const uint8_t* glyph) {
  for (int y = 0; y < 16; ++y)
    if (glyph[y] != 0) return false;
  return true;
}

TEST(TextPicture, EveryCodeButTheBlanksHasAGlyphOfItsOwn) {
  std::set<std::string> shapes;
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = Glyph(static_cast<uint8_t>(code));
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(Empty(glyph), blank) << "code " << code;
    if (!blank) shapes.insert(std::string(glyph, glyph + 16));
  }
  EXPECT_EQ(shapes.size(), 253u) << "two codes drawn alike";
  // The block elements are what their names say.
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(Glyph(0xDB)[y], 0xFF) << "full block, row " << y;
    EXPECT_EQ(Glyph(0xDD)[y], 0xF0) << "left half block, row " << y;
    EXPECT_EQ(Glyph(0xDE)[y], 0x0F) << "right half block, row " << y;
  }
  for (int y = 0; y < 16; ++y) {
    EXPECT_EQ(Glyph(0xDC)[y], y < 8 ? 0x00 : 0xFF) << "lower half block, row " << y;
  }
}

TEST(TextPicture, CellsTakeTheirAttributesColours) {
  struct Case {
    uint8_t code, attribute;
    std::set<int> shown, hidden;  // the cell's colours with the blink on and off
  };
  const Case cases[] = {
      {'A', 0x1E, {1, 14}, {1, 14}},  // yellow on blue
      {' ', 0x4F, {4}, {4}},          // a blank shows its background
      {'A', 0x8C, {0, 12}, {0}},      // blinking light red: gone in the off phase
      {'A', 0xF9, {7, 9}, {7}},       // bit 7 blinks: seven is the brightest background
      {0xB2, 0x02, {0, 2}, {0, 2}},   // dark shade: the ninth column stays blank
      {0xDB, 0x02, {2}, {2}},         // the full block fills it (a line-drawing code)
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.Put(3, 2, c.code, c.attribute);
    screen.Draw({.characters_shown = true, .cursor_shown = false});
    EXPECT_EQ(screen.Colours(3, 2), c.shown)
        << "code " << int{c.code} << " attribute " << int{c.attribute};
    screen.Draw({.characters_shown = false, .cursor_shown = false});
    EXPECT_EQ(screen.Colours(3, 2), c.hidden)
        << "code " << int{c.code} << " attribute " << int{c.attribute};
  }
}

TEST(TextPicture, LineDrawingReachesIntoTheNinthColumn) {
  Screen screen;
  screen.Put(0, 0, 0xC4, 0x07);  // a horizontal line
  screen.Put(1, 0, 0xC4, 0x07);
  screen.Put(2, 0, '-', 0x07);  // not a line-drawing code: the gap stays
  screen.Draw({});
  bool line_found = false;
  for (int y = 0; y < kCellHeight; ++y) {
    EXPECT_EQ(screen.At(0, 0, 8, y), screen.At(0, 0, 7, y)) << "row " << y;
    if (screen.At(0, 0, 7, y) == 7) line_found = true;
    EXPECT_EQ(screen.At(2, 0, 8, y), 0) << "row " << y;
  }
  EXPECT_TRUE(line_found);
}

TEST(TextPicture, CursorIsTwoLinesInTheCellsColourWhileItBlinksOn) {
  Screen screen;
  screen.Put(5, 7, ' ', 0x1A);
  screen.Draw({.characters_shown = true, .cursor_shown = true}, 5, 7);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      EXPECT_EQ(screen.At(5, 7, x, y), (y == 13 || y == 14) ? 10 : 1) << x << "," << y;
    }
  }
  screen.Draw({.characters_shown = true, .cursor_shown = false}, 5, 7);
  EXPECT_EQ(screen.Colours(5, 7), std::set<int>{1});
  screen.Draw({}, 80, 25);  // off the screen: no cursor, no fault
  EXPECT_EQ(screen.Colours(79, 24), std::set<int>{0});
}

TEST(TextPicture, BlinkFollowsTheRetraces) {
  const auto at = [](uint64_t retrace) { return detail::RetraceStart(retrace); };
  struct Case {
    uint64_t time;
    bool characters, cursor;
  } const cases[] = {
      {0, true, true},       {at(16) - 1, true, true}, {at(16), true, false},
      {at(32), false, true}, {at(48), false, false},   {at(64), true, true},
  };
  for (const Case& c : cases) {
    const TextBlink blink = BlinkAt(c.time);
    EXPECT_EQ(blink.characters_shown, c.characters) << c.time;
    EXPECT_EQ(blink.cursor_shown, c.cursor) << c.time;
  }
  EXPECT_EQ(NextBlinkChange(0), at(16));
  EXPECT_EQ(NextBlinkChange(at(16)), at(32));
  EXPECT_EQ(NextBlinkChange(at(16) - 1), at(16));
}

}  // namespace
}  // namespace pc::window
