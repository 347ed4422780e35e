// SPDX-License-Identifier: MIT
// The text buffer's writers and the exit screen's cells.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/main_program.h"
#include "game/textscreen/exit_screen.h"
#include "game/textscreen/text_buffer.h"

namespace vorblix::textscreen {
namespace {

// Draws into ScreenBuffer and checks single cells through columns and rows that count from 1. A
// cell is two bytes, character then attribute, with 80 cells to a row, so column 30 of row 4 is at
// byte 2 * (3 * 80 + 29) = 538. The buffer is shared: the writer tests zero it first, so that a
// cell nobody wrote reads 0.
uint8_t CharAt(int x, int y) {
  return ScreenBuffer[2 * ((y - 1) * 80 + (x - 1))];
}
uint8_t AttrAt(int x, int y) {
  return ScreenBuffer[2 * ((y - 1) * 80 + (x - 1)) + 1];
}

std::string RowText(int y, int x, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(CharAt(x + i, y));
  return s;
}

void ClearBuffer() {
  std::memset(ScreenBuffer, 0, sizeof ScreenBuffer);
}

TEST(TextBuffer, CentringStartsAtColumn41LessHalfTheLength) {
  struct Case {
    int length, column;
  };
  // Half the length is rounded down: 22 and 23 both give 41 - 11 = 30. The zero cells on either
  // side prove that nothing more was written.
  for (const Case c : {Case{21, 31}, Case{22, 30}, Case{23, 30}, Case{72, 5}, Case{1, 41}}) {
    ClearBuffer();
    ScreenCentre(3, std::string(static_cast<size_t>(c.length), 'x'), 9);
    EXPECT_EQ(CharAt(c.column - 1, 3), 0) << c.length;
    EXPECT_EQ(CharAt(c.column, 3), 'x') << c.length;
    EXPECT_EQ(AttrAt(c.column, 3), 9) << c.length;
    EXPECT_EQ(CharAt(c.column + c.length - 1, 3), 'x') << c.length;
    EXPECT_EQ(CharAt(c.column + c.length, 3), 0) << c.length;
  }
}

TEST(TextBuffer, RunsGoOnInTheNextRowAndStopAtTheScreensEdges) {
  ClearBuffer();
  ScreenWrite(79, 1, "abcd", 7);
  EXPECT_EQ(RowText(1, 79, 2), "ab");
  EXPECT_EQ(RowText(2, 1, 2), "cd");

  // The last row: the cells past the end of the screen are dropped, and so
  // are those before its start.
  ScreenWrite(79, 25, "wxyz", 7);
  EXPECT_EQ(RowText(25, 79, 2), "wx");
  // Row 26 starts at cell 25 * 80 = 2000, the first one past the screen.
  ScreenFill(1, 26, 5, '#', 7);
  // The five characters fall on columns -3 to 1, so just the last one is visible.
  ScreenWrite(-3, 1, "12345", 4);
  EXPECT_EQ(CharAt(1, 1), '5');
  EXPECT_EQ(AttrAt(1, 1), 4);
  // Both runs lie wholly outside: the first ends before cell 0 and the second starts at cell 5319.
  ScreenFill(-100, -100, 127, '#', 7);
  ScreenFill(3000, 30, 127, '#', 7);
  EXPECT_EQ(CharAt(2, 1), 0);
}

TEST(TextBuffer, FillWritesCountCellsAndNothingForZeroOrLess) {
  ClearBuffer();
  ScreenFill(10, 5, 0, '*', 7);
  ScreenFill(10, 5, -4, '*', 7);
  EXPECT_EQ(CharAt(10, 5), 0);
  ScreenFill(10, 5, 3, '*', 12);
  // The explicit length is needed because the text begins with a zero byte, at which a plain
  // literal would end.
  EXPECT_EQ(RowText(5, 9, 5), std::string("\0***\0", 5));
  EXPECT_EQ(AttrAt(12, 5), 12);
}

TEST(TextBuffer, SmallestBoxIsFourCornersAndLeavesItsInsideAlone) {
  ClearBuffer();
  ScreenBox(5, 5, 2, 2, 25);
  for (int y : {5, 6}) {
    for (int x : {5, 6}) EXPECT_EQ(CharAt(x, y), 0xDB) << x << "," << y;
  }
  EXPECT_EQ(CharAt(7, 5), 0);
  EXPECT_EQ(CharAt(5, 7), 0);

  // This box covers columns and rows 10 to 13, so 11 and 12 are its inside.
  ClearBuffer();
  ScreenBox(10, 10, 4, 4, 25);
  EXPECT_EQ(CharAt(11, 11), 0);
  EXPECT_EQ(CharAt(12, 12), 0);
}

TEST(ExitScreen, Cells) {
  VgaMissing = false;
  ClearBuffer();
  BuildExitScreen();
  struct Cell {
    int x, y;
    // The attribute is background times 16 plus foreground: 30 is 1 * 16 + 14, yellow on blue.
    uint8_t ch, attr;
  };
  const Cell cells[] = {
      // The frame: full blocks at the corners and sides, half blocks along
      // the top and bottom edges.
      {1, 1, 0xDB, 25},
      {2, 1, 0xDF, 25},
      {79, 1, 0xDF, 25},
      {80, 1, 0xDB, 25},
      {1, 2, 0xDB, 25},
      {80, 6, 0xDB, 25},
      {1, 7, 0xDB, 25},
      {2, 7, 0xDC, 25},
      {79, 7, 0xDC, 25},
      {80, 7, 0xDB, 25},
      // Inside the banner: blanks on blue around the lines.
      {2, 2, ' ', 31},
      {40, 3, ' ', 31},
      {79, 5, ' ', 31},
      // The freeware line, columns 30 to 51, yellow on blue.
      {29, 4, ' ', 31},
      {30, 4, 'T', 30},
      {51, 4, '!', 30},
      {52, 4, ' ', 31},
      // Below the banner: blanks in light grey on black.
      {1, 8, ' ', 7},
      {40, 15, ' ', 7},
      {80, 25, ' ', 7},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(CharAt(c.x, c.y), c.ch) << c.x << "," << c.y;
    EXPECT_EQ(AttrAt(c.x, c.y), c.attr) << c.x << "," << c.y;
  }
  EXPECT_EQ(RowText(4, 30, 22), "This game is freeware!");
}

TEST(ExitScreen, BannerAndContactLinesAreCentredBetweenTheFrameSides) {
  VgaMissing = false;
  BuildExitScreen();
  struct Line {
    int row;
    std::string_view text;
    uint8_t attr;
  };
  for (const Line& line : {Line{2, core::kBanner, 31}, Line{6, kContactLine, 23}}) {
    const int length = static_cast<int>(line.text.size());
    // Columns 2 to 79 lie between the sides; 78 characters would start at 41 - 39 = 2 and end at
    // 79.
    ASSERT_LE(length, 78);
    const int column = 41 - length / 2;
    EXPECT_EQ(RowText(line.row, column, length), line.text);
    EXPECT_EQ(AttrAt(column, line.row), line.attr);
    EXPECT_EQ(AttrAt(column + length - 1, line.row), line.attr);
    EXPECT_EQ(AttrAt(column + length, line.row), 31);
  }
  EXPECT_EQ(RowText(2, 6, 19), "VORBLIX version 1.2");
}

TEST(ExitScreen, WithoutVgaTheMessageStaysOnTheRowUnderTheBanner) {
  VgaMissing = true;
  BuildExitScreen();
  // The flag is global, so it is put back at once; the checks below need only the cells already
  // built.
  VgaMissing = false;
  EXPECT_EQ(RowText(8, 1, 14), "VGA required! ");
  EXPECT_EQ(AttrAt(1, 8), 7);
  EXPECT_EQ(AttrAt(13, 8), 7);
  EXPECT_EQ(CharAt(1, 7), 0xDB);
  EXPECT_EQ(RowText(9, 1, 13), std::string(13, ' '));
}

}  // namespace
}  // namespace vorblix::textscreen
