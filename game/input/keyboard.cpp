// SPDX-License-Identifier: MIT
// The game's keyboard interrupt handler and key table. While it is
// installed the BIOS sees no keys at all; the handler keeps the last raw
// byte and the held state of nine keys. It leaves the exit chain through
// KeyboardExitHandler, so the system's handler is back however the program
// ends.
#include "game/input/keyboard.h"

#include <string_view>

#include "pc/keyboard.h"
#include "pc/power.h"

namespace vorblix::input {

std::atomic<uint8_t> LastScan{0};
std::atomic<uint8_t> KeyDown[10] = {};
bool KeyboardHooked = false;

namespace {

// Index 1..9: Left, Right, Up, Down, Alt, Ctrl, Left Shift, Right Shift, Space.
constexpr uint8_t MakeCode[10] = {0, 0x4B, 0x4D, 0x48, 0x50, 0x38, 0x1D, 0x2A, 0x36, 0x39};
constexpr uint8_t BreakCode[10] = {0, 0xCB, 0xCD, 0xC8, 0xD0, 0xB8, 0x9D, 0xAA, 0xB6, 0xB9};

pc::InterruptHandler g_saved_keyboard_vector = nullptr;
pc::ExitProcedure g_saved_exit_proc = nullptr;

struct CharRow {
  uint8_t first;
  std::string_view characters;
};
constexpr CharRow kCharRows[] = {
    {0x02, "1234567890-="},
    {0x10, "QWERTYUIOP[]"},
    {0x1E, "ASDFGHJKL;'"},
    {0x2C, "ZXCVBNM,."},
};

}  // namespace

// The end-of-interrupt write to the interrupt controller has no counterpart
// on the host layer: the layer calls the handler once per byte.
void KeyboardISR() {
  const uint8_t byte = pc::ReadKeyboardPort();
  LastScan = byte;
  for (int k = 1; k <= 9; ++k) {
    if (MakeCode[k] == byte) {
      KeyDown[k] = 1;
      return;
    }
  }
  for (int k = 1; k <= 9; ++k) {
    if (BreakCode[k] == byte) {
      KeyDown[k] = 0;
      return;
    }
  }
}

void HookKeyboard() {
  g_saved_exit_proc = pc::ExitProc;
  g_saved_keyboard_vector = pc::GetKeyboardVector();
  pc::ExitProc = KeyboardExitHandler;
  pc::SetKeyboardVector(KeyboardISR);
  KeyboardHooked = true;
}

void UnhookKeyboard() {
  if (!KeyboardHooked) return;
  pc::SetKeyboardVector(g_saved_keyboard_vector);
  KeyboardHooked = false;
  // The handler swallowed the shift keys' releases: nothing counts as held.
  pc::WriteShiftFlags(0);
}

void KeyboardExitHandler() {
  UnhookKeyboard();
  pc::ExitProc = g_saved_exit_proc;
}

bool LeftPressed() {
  return KeyDown[1] != 0;
}

bool RightPressed() {
  return KeyDown[2] != 0;
}

char ScanToChar(uint8_t scan) {
  for (const CharRow& row : kCharRows) {
    if (scan >= row.first && scan < row.first + row.characters.size()) {
      return row.characters[scan - row.first];
    }
  }
  if (scan == kScanSpace) return ' ';
  return 0;
}

}  // namespace vorblix::input
