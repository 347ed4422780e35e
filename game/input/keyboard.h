// SPDX-License-Identifier: MIT
// The game's own keyboard interrupt handler: it keeps the last raw byte and
// the held state of nine keys, and never passes a key on to the BIOS.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorblix::input {

// The make codes that the game compares LastScan with (a break code is the
// make code + 80h).
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanP = 0x19;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanSpace = 0x39;

// Written by the interrupt at any moment; consumers compare, act, and write 0.
extern std::atomic<uint8_t> LastScan;
extern std::atomic<uint8_t> KeyDown[10];  // entries 1..9 of the key table
extern bool KeyboardHooked;

void HookKeyboard();
void UnhookKeyboard();
void KeyboardISR();
void KeyboardExitHandler();
bool LeftPressed();
bool RightPressed();
// The character of a make code for name entry, upper case; 0 for none.
char ScanToChar(uint8_t scan);

}  // namespace vorblix::input
