// SPDX-License-Identifier: MIT
// The memory copy of the colour text screen and the four writers that fill
// it, cell by cell, in the layout of text memory (character, then attribute).
#include "game/textscreen/text_buffer.h"

#include <cstddef>

namespace vorblix::textscreen {

uint8_t ScreenBuffer[4000];

namespace {

constexpr int kColumns = 80;
constexpr int kCells = 80 * 25;

// A run goes on into the next row, as plain stores into text memory do, but a
// cell before the first or after the last one is dropped instead of landing
// in whatever memory lies there.
void PutCell(int cell, uint8_t ch, uint8_t attr) {
  if (cell < 0 || cell >= kCells) return;
  ScreenBuffer[2 * cell] = ch;
  ScreenBuffer[2 * cell + 1] = attr;
}

int CellIndex(int16_t x, int16_t y) {
  return (y - 1) * kColumns + (x - 1);
}

}  // namespace

void ScreenWrite(int16_t x, int16_t y, std::string_view s, uint8_t attr) {
  const int first = CellIndex(x, y);
  for (size_t i = 0; i < s.size(); ++i) {
    PutCell(first + static_cast<int>(i), static_cast<uint8_t>(s[i]), attr);
  }
}

void ScreenFill(int16_t x, int16_t y, int16_t count, char ch, uint8_t attr) {
  const int first = CellIndex(x, y);
  for (int i = 0; i < count; ++i) PutCell(first + i, static_cast<uint8_t>(ch), attr);
}

void ScreenCentre(int16_t y, std::string_view s, uint8_t attr) {
  ScreenWrite(static_cast<int16_t>(41 - static_cast<int>(s.size()) / 2), y, s, attr);
}

void ScreenBox(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t attr) {
  // Code page 437: full block for corners and sides, half blocks for the
  // top and bottom edges so that the frame looks equally thick all round.
  constexpr char kFull = static_cast<char>(0xDB);
  constexpr char kUpperHalf = static_cast<char>(0xDF);
  constexpr char kLowerHalf = static_cast<char>(0xDC);
  const int16_t right = static_cast<int16_t>(x + width - 1);
  const int16_t bottom = static_cast<int16_t>(y + height - 1);
  const int16_t inner = static_cast<int16_t>(width - 2);

  ScreenFill(x, y, 1, kFull, attr);
  ScreenFill(static_cast<int16_t>(x + 1), y, inner, kUpperHalf, attr);
  ScreenFill(right, y, 1, kFull, attr);
  for (int i = 1; i <= height - 2; ++i) {
    const int16_t row = static_cast<int16_t>(y + i);
    ScreenFill(x, row, 1, kFull, attr);
    ScreenFill(right, row, 1, kFull, attr);
  }
  ScreenFill(x, bottom, 1, kFull, attr);
  ScreenFill(static_cast<int16_t>(x + 1), bottom, inner, kLowerHalf, attr);
  ScreenFill(right, bottom, 1, kFull, attr);
}

}  // namespace vorblix::textscreen
