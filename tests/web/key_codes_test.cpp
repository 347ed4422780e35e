// SPDX-License-Identifier: MIT
// The page's key names to the PC's keys: every pattern and every listed
// name at its edges, and the keys a PC keyboard does not have.
#include "pc/web/key_codes.h"

#include <gtest/gtest.h>

#include "pc/keys.h"

namespace {

using pc::detail::kKeys;
using pc::detail::kNoKey;

struct Case {
  const char* code;
  const char* name;  // in the key table; nullptr: no PC key
};

constexpr Case kCases[] = {
    {"KeyA", "A"},
    {"KeyZ", "Z"},
    {"Digit0", "0"},
    {"Digit9", "9"},
    {"Numpad0", "KP0"},
    {"Numpad9", "KP9"},
    {"F1", "F1"},
    {"F10", "F10"},
    {"F12", "F12"},
    {"Escape", "Esc"},
    {"Enter", "Enter"},
    {"NumpadEnter", "KPEnter"},
    {"Space", "Space"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ShiftLeft", "LShift"},
    {"ShiftRight", "RShift"},
    {"ControlLeft", "LCtrl"},
    {"AltRight", "RAlt"},
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"IntlBackslash", "\\"},  // the ISO key beside left Shift types \ on a US PC
    {"NumpadDivide", "KP/"},
    {"PageDown", "PgDn"},
    {"NumLock", "NumLock"},
    // Not the PC's: the browser keeps them.
    {"F13", nullptr},
    {"F0", nullptr},
    {"F1A", nullptr},
    {"Keya", nullptr},
    {"KeyAB", nullptr},
    {"Key", nullptr},
    {"Digit", nullptr},
    {"Numpad10", nullptr},
    {"MetaLeft", nullptr},
    {"ContextMenu", nullptr},
    {"AudioVolumeUp", nullptr},
    {"", nullptr},
    {"escape", nullptr},
};

TEST(KeyFromCode, NamesThePcKeyAtThatPlace) {
  for (const Case& c : kCases) {
    const pc::detail::Key key = pc::web::KeyFromCode(c.code);
    if (c.name == nullptr) {
      EXPECT_EQ(key, kNoKey) << c.code;
    } else {
      ASSERT_NE(key, kNoKey) << c.code;
      EXPECT_STREQ(kKeys[key].name, c.name) << c.code;
    }
  }
}

// The grey arrows and the keypad's digits are different keys of the PC
// (E0h first for the grey ones): the page must not fold them together.
TEST(KeyFromCode, KeepsGreyKeysApartFromTheKeypad) {
  const pc::detail::Key arrow = pc::web::KeyFromCode("ArrowLeft");
  const pc::detail::Key keypad = pc::web::KeyFromCode("Numpad4");
  ASSERT_NE(arrow, kNoKey);
  ASSERT_NE(keypad, kNoKey);
  EXPECT_EQ(kKeys[arrow].make, kKeys[keypad].make);
  EXPECT_TRUE(kKeys[arrow].grey);
  EXPECT_FALSE(kKeys[keypad].grey);
}

}  // namespace
