// SPDX-License-Identifier: MIT
// The text screen: DOS string output teletyped at the cursor (and written to
// standard output unchanged), and the screen the program left shown on the
// terminal at the end, plain or with ANSI colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/power.h"
#include "pc/text_screen.h"
#include "pc/video.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Gives the characters as raw bytes with trailing blanks cut, so a blank row is an empty string. A
// NUL cell is kept, so such a row must be compared with a string of given length.
std::string Row(int row) {
  std::string s;
  for (int column = 0; column < 80; ++column) {
    s += static_cast<char>(pc::TextMemory()[(row * 80 + column) * 2]);
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A screen of blanks (attribute 7) with some cells set.
struct Cell {
  int column, row;
  uint8_t character, attribute;
};
// Replaces all 4000 bytes (80 x 25 cells of two), so cells from an earlier call are gone. Column 3
// of row 1 lands at (80 + 3) x 2 = 166, its attribute at 167. Positions are not checked: keep
// columns below 80 and rows below 25.
void PutScreen(const std::vector<Cell>& cells) {
  std::vector<uint8_t> screen(4000);
  for (size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = ' ';
    screen[i + 1] = 0x07;
  }
  for (const Cell& c : cells) {
    screen[(c.row * 80 + c.column) * 2] = c.character;
    screen[(c.row * 80 + c.column) * 2 + 1] = c.attribute;
  }
  pc::WriteTextMemory(screen.data(), 4000);
}

TEST(TextScreen, WriteStringGoesToStandardOutputUnchangedAndOntoTheScreen) {
  pc_test::FreshMachine();
  CaptureStdout();
  // Output ends at the $ and not at the NUL, so the literal needs its length: 9 bytes to write,
  // the $ and 11 more make 21.
  pc::WriteString(std::string("ab\r\n\0cd\tx$not written", 21).c_str());
  EXPECT_EQ(GetCapturedStdout(), std::string("ab\r\n\0cd\tx", 9));
  EXPECT_EQ(Row(0), "ab");
  EXPECT_EQ(Row(1), std::string("\0cd     x", 9));  // NUL is a cell; Tab to column 8
  EXPECT_EQ(pc::detail::CursorColumn(), 9);
  EXPECT_EQ(pc::detail::CursorRow(), 1);
}

TEST(TextScreen, TeletypeWrapsAtColumn80AndScrollsAtRow25) {
  pc_test::FreshMachine();
  CaptureStdout();
  pc::WriteString((std::string(80, 'x') + "y$").c_str());
  EXPECT_EQ(Row(0), std::string(80, 'x'));
  EXPECT_EQ(Row(1), "y");
  // The y is on row 1, so 24 lands on row 24 and the last line needs one row more: exactly one
  // scroll.
  pc::WriteString(
      "\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n13\r\n14\r\n"
      "15\r\n16\r\n17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n23\r\n24\r\nlast$");
  GetCapturedStdout();
  EXPECT_EQ(Row(0), "y");  // the row of x went off the top
  EXPECT_EQ(Row(1), "2");
  EXPECT_EQ(Row(24), "last");
  EXPECT_EQ(pc::detail::CursorRow(), 24);
  EXPECT_EQ(pc::detail::CursorColumn(), 4);
}

TEST(TextScreen, ModeSetClearsTheScreenAndHomesTheCursor) {
  pc_test::FreshMachine();
  CaptureStdout();
  pc::WriteString("hello$");
  GetCapturedStdout();
  pc::SetVideoMode(pc::kTextMode);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(pc::detail::CursorColumn(), 0);
  EXPECT_EQ(pc::TextMemory()[1], 0x07);
}

// Lines run to the last row with something on it or to the row above the cursor, whichever is
// lower. With content on row 6, a cursor on row 7 gives 7 lines and one on row 9 gives 9.
TEST(TextScreen, PlainRenderingUpToTheLastRowOrAboveTheCursor) {
  pc_test::FreshMachine();
  PutScreen({{0, 0, 0xDB, 0x19}, {1, 0, 0xDF, 0x19}, {3, 1, 'V', 0x1F}, {79, 6, 0xDB, 0x19}});
  pc::SetCursorPosition(0, 7);
  EXPECT_EQ(pc::detail::RenderTextPlain(),
            "\u2588\u2580\n   V\n\n\n\n\n" + std::string(79, ' ') + "\u2588\n");
  pc::SetCursorPosition(0, 9);  // the cursor lower down: empty rows above it
  EXPECT_EQ(pc::detail::RenderTextPlain(),
            "\u2588\u2580\n   V\n\n\n\n\n" + std::string(79, ' ') + "\u2588\n\n\n");
  PutScreen({});
  pc::SetCursorPosition(0, 0);
  EXPECT_EQ(pc::detail::RenderTextPlain(), "");
}

// The low half of an attribute is the foreground and the high half the background, and the PC
// numbers its colours differently from ANSI: 0x1E, bright yellow on blue, gives 93 and 44.
TEST(TextScreen, AnsiRenderingWithColoursAndTheCursorPlaced) {
  pc_test::FreshMachine();
  PutScreen({{0, 0, 'A', 0x1E}, {1, 0, 'b', 0x07}});
  pc::SetCursorPosition(0, 2);
  EXPECT_EQ(pc::detail::RenderTextAnsi(),
            "\x1b[0;93;44mA\x1b[0;37;40mb\x1b[0m\r\n"
            "\x1b[0m\r\n"
            "\x1b[0m\r");
  // A blank on a coloured background shows; the cursor goes back up.
  PutScreen({{0, 1, 'X', 0x4F}, {2, 1, ' ', 0x60}});
  // Drawing ends on row 1, so reaching this cursor takes one line up and then column 5, counted
  // from 1.
  pc::SetCursorPosition(4, 0);
  EXPECT_EQ(pc::detail::RenderTextAnsi(),
            "\x1b[0m\r\n"
            "\x1b[0;97;41mX\x1b[0;37;40m \x1b[0;30;43m \x1b[0m\r\x1b[1A\x1b[5G");
}

// Only for the child of a death test: standard output is redirected for good and the process ends
// here. The parent reads the file afterwards, as EXPECT_EXIT matches standard error alone.
void EndWithOutputInFile(const std::string& path, bool write_screen) {
  std::freopen(path.c_str(), "w", stdout);
  pc::WriteString("VGA required!\r\n$");
  if (write_screen) {
    PutScreen({{0, 0, 'O', 0x1F}, {1, 0, 'K', 0x1F}});
    pc::SetCursorPosition(0, 2);
  }
  pc::Exit(0);
}

// WriteString also puts its text on the screen, but that alone must not make Exit show it a second
// time. After PutScreen the screen is shown: OK on row 0 and an empty row 1, as the cursor is on
// row 2.
TEST(TextScreenDeathTest, ExitShowsOnlyAScreenTheProgramWrote) {
  const std::string dir = pc_test::TempDir();
  EXPECT_EXIT(
      {
        pc_test::FreshMachine();
        EndWithOutputInFile(dir + "plain.out", false);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(support::ReadFile(dir + "plain.out"), "VGA required!\r\n");
  EXPECT_EXIT(
      {
        pc_test::FreshMachine();
        EndWithOutputInFile(dir + "screen.out", true);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(support::ReadFile(dir + "screen.out"), "VGA required!\r\nOK\n\n");
}

}  // namespace
