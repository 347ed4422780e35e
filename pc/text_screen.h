// SPDX-License-Identifier: MIT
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

// The screen at power-on and after a mode set to text mode: blank cells,
// the cursor at the top left, nothing of the program's own.
void ResetTextScreen();
// DOS's string output onto the screen at the cursor (text mode only).
void TeletypeBytes(const char* bytes, unsigned count);
// At the end of the program: the screen on standard output, if the program
// wrote one of its own.
void ShowTextScreenAtExit();
// Whether the program put a screen of its own into the text memory (the
// one ShowTextScreenAtExit shows).
bool TextScreenWritten();

const uint8_t* TextCells();  // 80 x 25 x (character, attribute)
int CursorColumn();          // from 0
int CursorRow();             // from 0

// Plain UTF-8: rows 1 .. max(last non-blank row, cursor row - 1), trailing
// blanks dropped, each ended by "\n".
std::string RenderTextPlain();
// UTF-8 with ANSI colours, leaving the terminal's cursor where the text
// cursor stands and the colours reset.
std::string RenderTextAnsi();

}  // namespace pc::detail
