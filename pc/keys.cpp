// SPDX-License-Identifier: MIT
// Lookups in the key table and the BIOS's translation of a key press into
// the (character, scan code) pair of INT 16h, as a US-layout PC BIOS does it.
#include "pc/keys.h"

namespace pc::detail {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

uint16_t Pair(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

// Ctrl with a cursor key (grey or keypad): the BIOS's own scan codes.
uint16_t CtrlCursorPair(uint8_t make) {
  switch (make) {
    case 0x47:
      return Pair(0x77, 0);  // Home
    case 0x4F:
      return Pair(0x75, 0);  // End
    case 0x49:
      return Pair(0x84, 0);  // PgUp
    case 0x51:
      return Pair(0x76, 0);  // PgDn
    case 0x4B:
      return Pair(0x73, 0);  // Left
    case 0x4D:
      return Pair(0x74, 0);  // Right
    default:
      return 0;
  }
}

uint16_t FunctionKeyPair(uint8_t make, bool shift, bool ctrl, bool alt) {
  if (make >= 0x3B && make <= 0x44) {  // F1..F10
    if (alt) return Pair(static_cast<uint8_t>(make + 0x2D), 0);
    if (ctrl) return Pair(static_cast<uint8_t>(make + 0x23), 0);
    if (shift) return Pair(static_cast<uint8_t>(make + 0x19), 0);
    return Pair(make, 0);
  }
  const uint8_t index = static_cast<uint8_t>(make - 0x57);  // F11, F12
  if (alt) return Pair(static_cast<uint8_t>(0x8B + index), 0);
  if (ctrl) return Pair(static_cast<uint8_t>(0x89 + index), 0);
  if (shift) return Pair(static_cast<uint8_t>(0x87 + index), 0);
  return Pair(static_cast<uint8_t>(0x85 + index), 0);
}

uint16_t CtrlCharacterPair(const KeyInfo& k) {
  switch (k.normal) {
    case '2':
      return Pair(k.make, 0);
    case '6':
      return Pair(k.make, 0x1E);
    case '-':
      return Pair(k.make, 0x1F);
    case '[':
      return Pair(k.make, 0x1B);
    case ']':
      return Pair(k.make, 0x1D);
    case '\\':
      return Pair(k.make, 0x1C);
    case ' ':
      return Pair(k.make, 0x20);
    default:
      return 0;
  }
}

}  // namespace

Key KeyFromName(std::string_view name) {
  for (Key key = 0; key < kKeyCount; ++key) {
    if (SameName(kKeys[key].name, name)) return key;
  }
  return kNoKey;
}

Key KeyFromHidUsage(unsigned usage) {
  for (Key key = 0; key < kKeyCount; ++key) {
    if (kKeys[key].hid == usage) return key;
  }
  return kNoKey;
}

Key KeyFromMake(uint8_t make, bool grey) {
  for (Key key = 0; key < kKeyCount; ++key) {
    if (kKeys[key].make == make && kKeys[key].grey == grey) return key;
  }
  return kNoKey;
}

Key KeyForCharacter(char c, bool* needs_shift) {
  *needs_shift = false;
  if (c == 127) c = 8;
  if (c == 0) return kNoKey;
  // The typewriter block comes first in the table, so the main keys win
  // over the keypad's.
  for (Key key = 0; key < kKeyCount; ++key) {
    const KeyInfo& k = kKeys[key];
    if (k.normal == c) return key;
    if (k.shifted == c && k.shifted != k.normal) {
      *needs_shift = true;
      return key;
    }
  }
  return kNoKey;
}

uint8_t ShiftFlagOf(Key key) {
  if (key < 0 || key >= kKeyCount) return 0;
  const KeyInfo& k = kKeys[key];
  if (k.make == 0x1D) return kCtrlFlag;  // the left or the grey right one
  if (k.make == 0x38) return kAltFlag;
  if (k.grey) return 0;
  switch (k.make) {
    case 0x2A:
      return kLeftShiftFlag;
    case 0x36:
      return kRightShiftFlag;
    case 0x3A:
      return kCapsLockFlag;
    case 0x45:
      return kNumLockFlag;
    case 0x46:
      return kScrollLockFlag;
    default:
      return 0;
  }
}

uint16_t BiosPair(Key key, uint8_t shift_flags) {
  if (key < 0 || key >= kKeyCount) return 0;
  const KeyInfo& k = kKeys[key];
  const bool shift = (shift_flags & (kLeftShiftFlag | kRightShiftFlag)) != 0;
  const bool ctrl = (shift_flags & kCtrlFlag) != 0;
  const bool alt = (shift_flags & kAltFlag) != 0;
  const uint8_t scan = k.make;

  if (ShiftFlagOf(key) != 0) return 0;
  if ((scan >= 0x3B && scan <= 0x44) || scan == 0x57 || scan == 0x58) {
    return FunctionKeyPair(scan, shift, ctrl, alt);
  }
  if (k.grey) {
    if (scan == 0x1C) return alt ? Pair(scan, 0) : Pair(scan, ctrl ? 10 : 13);  // keypad Enter
    if (scan == 0x35) return (alt || ctrl) ? 0 : Pair(scan, '/');               // keypad /
    if (alt) return 0;
    if (ctrl) return CtrlCursorPair(scan);
    return Pair(scan, 0);  // grey cursor keys: the plain key's scan code
  }
  if (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E) {
    // Keypad digits: Num Lock gives the digit, Shift inverts Num Lock.
    if (alt) return 0;
    if (ctrl) return CtrlCursorPair(scan);
    const bool numeric = ((shift_flags & kNumLockFlag) != 0) != shift;
    if (numeric) return Pair(scan, static_cast<uint8_t>(k.normal));
    if (scan == 0x4C) return 0;  // keypad 5 has no cursor meaning
    return Pair(scan, 0);
  }
  switch (scan) {
    case 0x01:
      return Pair(scan, alt ? 0 : 27);
    case 0x0E:
      return alt ? Pair(scan, 0) : Pair(scan, ctrl ? 0x7F : 8);
    case 0x0F:
      return (alt || ctrl) ? 0 : Pair(scan, shift ? 0 : 9);
    case 0x1C:
      return alt ? Pair(scan, 0) : Pair(scan, ctrl ? 10 : 13);
    case 0x37:
    case 0x4A:
    case 0x4E:  // keypad * - +
      return (alt || ctrl) ? 0 : Pair(scan, static_cast<uint8_t>(k.normal));
    default:
      break;
  }
  const bool letter = k.normal >= 'a' && k.normal <= 'z';
  if (alt) {
    if (scan == 0x39) return Pair(scan, ' ');
    // Alt with the digit row, - and = has scan codes of its own.
    if (scan >= 0x02 && scan <= 0x0D) return Pair(static_cast<uint8_t>(scan + 0x76), 0);
    return Pair(scan, 0);
  }
  if (ctrl) {
    if (letter) return Pair(scan, static_cast<uint8_t>(k.normal - 'a' + 1));
    return CtrlCharacterPair(k);
  }
  bool upper = shift;
  if (letter && (shift_flags & kCapsLockFlag) != 0) upper = !upper;
  return Pair(scan, static_cast<uint8_t>(upper ? k.shifted : k.normal));
}

}  // namespace pc::detail
