// SPDX-License-Identifier: MIT
// The one table of the PC keyboard's keys (US layout): the key-script name,
// the set-1 make code, the grey (E0h-prefixed) flag, the USB HID usage id
// (equal to SDL's scancode numbers) and the characters the key types. Key
// scripts, window events and terminal bytes all map through it.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::detail {

// One key of the PC keyboard, an index into kKeys.
using Key = int;

struct KeyInfo {
  const char* name;  // as a key script writes it (matched without regard to case)
  uint8_t make;      // set-1 make code; the break code is make + 80h
  bool grey;         // sends E0h before its make and its break code
  uint8_t hid;       // USB HID usage id (keyboard page)
  char normal;       // character typed without Shift (0: none)
  char shifted;      // character typed with Shift (0: none)
};

inline constexpr KeyInfo kKeys[] = {
    // The typewriter block, row by row.
    {"Esc", 0x01, false, 0x29, 27, 27},
    {"1", 0x02, false, 0x1E, '1', '!'},
    {"2", 0x03, false, 0x1F, '2', '@'},
    {"3", 0x04, false, 0x20, '3', '#'},
    {"4", 0x05, false, 0x21, '4', '$'},
    {"5", 0x06, false, 0x22, '5', '%'},
    {"6", 0x07, false, 0x23, '6', '^'},
    {"7", 0x08, false, 0x24, '7', '&'},
    {"8", 0x09, false, 0x25, '8', '*'},
    {"9", 0x0A, false, 0x26, '9', '('},
    {"0", 0x0B, false, 0x27, '0', ')'},
    {"-", 0x0C, false, 0x2D, '-', '_'},
    {"=", 0x0D, false, 0x2E, '=', '+'},
    {"Backspace", 0x0E, false, 0x2A, 8, 8},
    {"Tab", 0x0F, false, 0x2B, 9, 0},
    {"Q", 0x10, false, 0x14, 'q', 'Q'},
    {"W", 0x11, false, 0x1A, 'w', 'W'},
    {"E", 0x12, false, 0x08, 'e', 'E'},
    {"R", 0x13, false, 0x15, 'r', 'R'},
    {"T", 0x14, false, 0x17, 't', 'T'},
    {"Y", 0x15, false, 0x1C, 'y', 'Y'},
    {"U", 0x16, false, 0x18, 'u', 'U'},
    {"I", 0x17, false, 0x0C, 'i', 'I'},
    {"O", 0x18, false, 0x12, 'o', 'O'},
    {"P", 0x19, false, 0x13, 'p', 'P'},
    {"[", 0x1A, false, 0x2F, '[', '{'},
    {"]", 0x1B, false, 0x30, ']', '}'},
    {"Enter", 0x1C, false, 0x28, 13, 13},
    {"LCtrl", 0x1D, false, 0xE0, 0, 0},
    {"A", 0x1E, false, 0x04, 'a', 'A'},
    {"S", 0x1F, false, 0x16, 's', 'S'},
    {"D", 0x20, false, 0x07, 'd', 'D'},
    {"F", 0x21, false, 0x09, 'f', 'F'},
    {"G", 0x22, false, 0x0A, 'g', 'G'},
    {"H", 0x23, false, 0x0B, 'h', 'H'},
    {"J", 0x24, false, 0x0D, 'j', 'J'},
    {"K", 0x25, false, 0x0E, 'k', 'K'},
    {"L", 0x26, false, 0x0F, 'l', 'L'},
    {";", 0x27, false, 0x33, ';', ':'},
    {"'", 0x28, false, 0x34, '\'', '"'},
    {"`", 0x29, false, 0x35, '`', '~'},
    {"LShift", 0x2A, false, 0xE1, 0, 0},
    {"\\", 0x2B, false, 0x31, '\\', '|'},
    {"Z", 0x2C, false, 0x1D, 'z', 'Z'},
    {"X", 0x2D, false, 0x1B, 'x', 'X'},
    {"C", 0x2E, false, 0x06, 'c', 'C'},
    {"V", 0x2F, false, 0x19, 'v', 'V'},
    {"B", 0x30, false, 0x05, 'b', 'B'},
    {"N", 0x31, false, 0x11, 'n', 'N'},
    {"M", 0x32, false, 0x10, 'm', 'M'},
    {",", 0x33, false, 0x36, ',', '<'},
    {".", 0x34, false, 0x37, '.', '>'},
    {"/", 0x35, false, 0x38, '/', '?'},
    {"RShift", 0x36, false, 0xE5, 0, 0},
    {"LAlt", 0x38, false, 0xE2, 0, 0},
    {"Space", 0x39, false, 0x2C, ' ', ' '},
    {"CapsLock", 0x3A, false, 0x39, 0, 0},
    // Function keys.
    {"F1", 0x3B, false, 0x3A, 0, 0},
    {"F2", 0x3C, false, 0x3B, 0, 0},
    {"F3", 0x3D, false, 0x3C, 0, 0},
    {"F4", 0x3E, false, 0x3D, 0, 0},
    {"F5", 0x3F, false, 0x3E, 0, 0},
    {"F6", 0x40, false, 0x3F, 0, 0},
    {"F7", 0x41, false, 0x40, 0, 0},
    {"F8", 0x42, false, 0x41, 0, 0},
    {"F9", 0x43, false, 0x42, 0, 0},
    {"F10", 0x44, false, 0x43, 0, 0},
    {"F11", 0x57, false, 0x44, 0, 0},
    {"F12", 0x58, false, 0x45, 0, 0},
    // The numeric keypad.
    {"NumLock", 0x45, false, 0x53, 0, 0},
    {"ScrollLock", 0x46, false, 0x47, 0, 0},
    {"KP*", 0x37, false, 0x55, '*', '*'},
    {"KP7", 0x47, false, 0x5F, '7', 0},
    {"KP8", 0x48, false, 0x60, '8', 0},
    {"KP9", 0x49, false, 0x61, '9', 0},
    {"KP-", 0x4A, false, 0x56, '-', '-'},
    {"KP4", 0x4B, false, 0x5C, '4', 0},
    {"KP5", 0x4C, false, 0x5D, '5', 0},
    {"KP6", 0x4D, false, 0x5E, '6', 0},
    {"KP+", 0x4E, false, 0x57, '+', '+'},
    {"KP1", 0x4F, false, 0x59, '1', 0},
    {"KP2", 0x50, false, 0x5A, '2', 0},
    {"KP3", 0x51, false, 0x5B, '3', 0},
    {"KP0", 0x52, false, 0x62, '0', 0},
    {"KP.", 0x53, false, 0x63, '.', 0},
    // The grey keys of the enhanced keyboard.
    {"KPEnter", 0x1C, true, 0x58, 13, 13},
    {"RCtrl", 0x1D, true, 0xE4, 0, 0},
    {"KP/", 0x35, true, 0x54, '/', '/'},
    {"RAlt", 0x38, true, 0xE6, 0, 0},
    {"Home", 0x47, true, 0x4A, 0, 0},
    {"Up", 0x48, true, 0x52, 0, 0},
    {"PgUp", 0x49, true, 0x4B, 0, 0},
    {"Left", 0x4B, true, 0x50, 0, 0},
    {"Right", 0x4D, true, 0x4F, 0, 0},
    {"End", 0x4F, true, 0x4D, 0, 0},
    {"Down", 0x50, true, 0x51, 0, 0},
    {"PgDn", 0x51, true, 0x4E, 0, 0},
    {"Ins", 0x52, true, 0x49, 0, 0},
    {"Del", 0x53, true, 0x4C, 0, 0},
};

inline constexpr int kKeyCount = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
inline constexpr Key kNoKey = -1;

// Lookups; kNoKey when nothing matches.
Key KeyFromName(std::string_view name);  // case-insensitive
Key KeyFromHidUsage(unsigned usage);
Key KeyFromMake(uint8_t make, bool grey);
// The key that types c on a US keyboard, and whether it needs Shift. Control
// characters 8, 9, 13 and 27 give Backspace, Tab, Enter and Esc, 127 gives
// Backspace. Letters are found in either case.
Key KeyForCharacter(char c, bool* needs_shift);

// The BIOS shift-state flags at 0040:0017.
inline constexpr uint8_t kRightShiftFlag = 0x01;
inline constexpr uint8_t kLeftShiftFlag = 0x02;
inline constexpr uint8_t kCtrlFlag = 0x04;
inline constexpr uint8_t kAltFlag = 0x08;
inline constexpr uint8_t kScrollLockFlag = 0x10;
inline constexpr uint8_t kNumLockFlag = 0x20;
inline constexpr uint8_t kCapsLockFlag = 0x40;

// The shift-state flag that a modifier or lock key stands for (both Ctrl
// keys kCtrlFlag, both Alt keys kAltFlag); 0 for every other key.
uint8_t ShiftFlagOf(Key key);

// The BIOS pair (scan code in the high byte, character in the low byte) that
// a press of key puts into the type-ahead queue under these shift flags, or
// 0 when the BIOS stores nothing (modifiers, and combinations it ignores).
uint16_t BiosPair(Key key, uint8_t shift_flags);

}  // namespace pc::detail
