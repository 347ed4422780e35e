// SPDX-License-Identifier: MIT
// The colour text screen at segment B800h: 80 x 25 cells of character and
// attribute with a cursor, written by the program in one move or by DOS's
// string output, and shown on the terminal at the end of the program.
#include "pc/text_screen.h"

#include <cstdio>
#include <cstring>

#include "pc/cp437.h"
#include "pc/power.h"
#include "pc/video.h"

namespace pc {

namespace {

constexpr unsigned kCellBytes = detail::kTextColumns * detail::kTextRows * 2;
constexpr uint8_t kBlankAttribute = 0x07;  // light grey on black

uint8_t g_cells[kCellBytes];
int g_column = 0;
int g_row = 0;
bool g_written = false;  // the program put a screen of its own here

uint8_t CharAt(int column, int row) {
  return g_cells[(row * detail::kTextColumns + column) * 2];
}
uint8_t AttributeAt(int column, int row) {
  return g_cells[(row * detail::kTextColumns + column) * 2 + 1];
}

bool BlankCharacter(uint8_t c) {
  return c == 0x00 || c == 0x20 || c == 0xFF;
}

// The last column (from 1) that shows something; 0 for an empty row. With
// colours a blank on a coloured background shows.
int RowLength(int row, bool colours) {
  for (int column = detail::kTextColumns - 1; column >= 0; --column) {
    if (!BlankCharacter(CharAt(column, row))) return column + 1;
    if (colours && (AttributeAt(column, row) & 0x70) != 0) return column + 1;
  }
  return 0;
}

int LastShownRow(bool colours) {
  for (int row = detail::kTextRows - 1; row >= 0; --row) {
    if (RowLength(row, colours) > 0) return row + 1;
  }
  return 0;
}

void ScrollUp() {
  const unsigned row_bytes = detail::kTextColumns * 2;
  std::memmove(g_cells, g_cells + row_bytes, kCellBytes - row_bytes);
  for (unsigned i = kCellBytes - row_bytes; i < kCellBytes; i += 2) {
    g_cells[i] = ' ';
    g_cells[i + 1] = kBlankAttribute;
  }
}

void NewLine() {
  if (++g_row == detail::kTextRows) {
    g_row = detail::kTextRows - 1;
    ScrollUp();
  }
}

void PutCharacter(uint8_t c) {
  // Teletype output keeps the cell's attribute, as the BIOS's does.
  g_cells[(g_row * detail::kTextColumns + g_column) * 2] = c;
  if (++g_column == detail::kTextColumns) {
    g_column = 0;
    NewLine();
  }
}

// The text colours in the PC's order (blue is bit 0, red bit 2) as ANSI
// colour numbers (red is bit 0, blue bit 2).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendAttribute(std::string& out, uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x0F;
  const int fg_code = (fg & 8 ? 90 : 30) + kAnsiColour[fg & 7];
  const int bg_code = (bg & 8 ? 100 : 40) + kAnsiColour[bg & 7];
  out += "\x1b[0;" + std::to_string(fg_code) + ";" + std::to_string(bg_code) + "m";
}

}  // namespace

namespace detail {

void ResetTextScreen() {
  for (unsigned i = 0; i < kCellBytes; i += 2) {
    g_cells[i] = ' ';
    g_cells[i + 1] = kBlankAttribute;
  }
  g_column = 0;
  g_row = 0;
  g_written = false;
}

void TeletypeBytes(const char* bytes, unsigned count) {
  if (!InTextMode()) return;  // the graphics modes draw no text here
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    switch (c) {
      case '\r':
        g_column = 0;
        break;
      case '\n':
        NewLine();
        break;
      case 0x07:
        break;  // the bell
      case 0x08:
        if (g_column > 0) --g_column;
        break;
      case '\t':
        do PutCharacter(' ');
        while (g_column % 8 != 0);
        break;
      default:
        PutCharacter(c);
        break;
    }
  }
}

bool TextScreenWritten() {
  return g_written;
}

const uint8_t* TextCells() {
  return g_cells;
}
int CursorColumn() {
  return g_column;
}
int CursorRow() {
  return g_row;
}

std::string RenderTextPlain() {
  std::string out;
  int rows = LastShownRow(false);
  if (g_row > rows) rows = g_row;  // up to the row above the cursor
  for (int row = 0; row < rows; ++row) {
    const int length = RowLength(row, false);
    for (int column = 0; column < length; ++column) AppendCp437(out, CharAt(column, row));
    out += '\n';
  }
  return out;
}

std::string RenderTextAnsi() {
  std::string out;
  int rows = LastShownRow(true);
  if (g_row + 1 > rows) rows = g_row + 1;
  for (int row = 0; row < rows; ++row) {
    const int length = RowLength(row, true);
    int current = -1;
    for (int column = 0; column < length; ++column) {
      const uint8_t attribute = AttributeAt(column, row);
      if (attribute != current) {
        AppendAttribute(out, attribute);
        current = attribute;
      }
      AppendCp437(out, CharAt(column, row));
    }
    out += "\x1b[0m";
    // Carriage return and line feed both: the terminal may still be raw.
    if (row + 1 < rows) out += "\r\n";
  }
  out += '\r';
  const int up = rows - 1 - g_row;
  if (up > 0) out += "\x1b[" + std::to_string(up) + "A";
  if (g_column > 0) out += "\x1b[" + std::to_string(g_column + 1) + "G";
  return out;
}

void ShowTextScreenAtExit() {
  if (!g_written) return;
  const std::string text = ConsoleShowsText() ? RenderTextAnsi() : RenderTextPlain();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace detail

const uint8_t* TextMemory() {
  return g_cells;
}

void WriteTextMemory(const uint8_t* cells, unsigned count) {
  if (count > kCellBytes) count = kCellBytes;
  if (cells == nullptr) count = 0;
  std::memcpy(g_cells, cells, count);
  g_written = true;
}

void SetCursorPosition(uint8_t column, uint8_t row) {
  g_column = column < detail::kTextColumns ? column : detail::kTextColumns - 1;
  g_row = row < detail::kTextRows ? row : detail::kTextRows - 1;
}

}  // namespace pc
