// The colour text screen: segment B800h in text mode, 80 x 25 cells of
// character and attribute with a cursor, which the terminal shows when the
// program ends on a screen of its own.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Segment B800h in text mode: 80 x 25 cells of character and attribute.
const uint8_t* TextMemory();
// Copies bytes into the text memory from offset 0, as a program copies its
// own screen buffer there in one move; the terminal shows that screen when
// the program ends.
void WriteTextMemory(const uint8_t* cells, unsigned count);
// INT 10h AH=02h, page 0: column and row counted from 0.
void SetCursorPosition(uint8_t column, uint8_t row);

}  // namespace pc

// Inside the layer: the screen as the terminal and the snapshots show it.
namespace pc::detail {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// Plain UTF-8: rows 1 .. max(last non-blank row, cursor row - 1), trailing
// blanks dropped, each ended by "\n".
std::string RenderTextPlain();
// UTF-8 with ANSI colours, leaving the terminal's cursor where the text
// cursor stands and the colours reset.
std::string RenderTextAnsi();

}  // namespace pc::detail
