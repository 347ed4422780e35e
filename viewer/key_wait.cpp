// SPDX-License-Identifier: MIT
// The key wait that ends a run with the code of the first accepted key, and
// the keyboard test that shows the codes of each key. The patch bytes are
// read from the program image at every comparison.
#include "viewer/key_wait.h"

#include <string>
#include <string_view>

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "viewer/kw.h"
#include "viewer/kw_exit.h"
#include "viewer/patch_block.h"

namespace kw {
namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kSpace = 32;
constexpr uint8_t kEnter = 13;

[[noreturn]] void EndWith(uint8_t code) {
  RestoreTextMode();
  ExitCode = code;
  FinishRun();
}

// What the key wait takes, for a host that shows the keys: "choice" and the
// keys accepted, from the patch bytes ("choice 1 2 3 Enter Esc").
std::string_view ChoiceActivity() {
  static std::string text;
  text = "choice";
  for (unsigned digit = 1; digit <= DigitLimit() && digit <= 9; ++digit) {
    text += ' ';
    text += static_cast<char>('0' + digit);
  }
  if (SpaceCode() != 0) text += " Space";
  if (EnterCode() != 0) text += " Enter";
  text += " Esc";
  return text;
}

std::string_view TestActivity() {
  return "keytest";
}

// What a close at the picture comes to: its Esc.
[[noreturn]] void EndAsClosed() {
  EndWith(0);
}

}  // namespace

void WaitForChoice() {
  pc::SetActivityHook(ChoiceActivity);
  for (;;) {
    // Only the character code counts: keys without one (function keys,
    // arrows) arrive as 0 and are ignored like every other refused key.
    const uint8_t character = static_cast<uint8_t>(pc::ReadKey());
    if (character == kEsc) EndWith(0);
    if (character == kSpace && SpaceCode() != 0) EndWith(SpaceCode());
    if (character == kEnter && EnterCode() != 0) EndWith(EnterCode());
    if (character >= '1' && character <= '9') {
      const uint8_t digit = static_cast<uint8_t>(character - '0');
      if (digit <= DigitLimit()) EndWith(digit);
    }
  }
}

void WriteDecimal(uint16_t value) {
  // Up to five digits and the terminator, filled from the right.
  char digits[6];
  unsigned start = 5;
  digits[5] = '$';
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  pc::WriteString(digits + start);
}

void RunKeyboardTest() {
  // A close during the test (a signal, the window's close button, the
  // script's close) ends KW, as one at the picture does; made into an Esc it
  // would end only the test, and the picture would wait for another.
  pc::SetCloseHandler(EndAsClosed);
  pc::SetActivityHook(TestActivity);
  for (;;) {
    pc::WriteString("\r\nTest de clavier:\r\n$");
    const uint16_t key = pc::ReadKey();
    const uint8_t character = static_cast<uint8_t>(key);
    if (character == kEsc) {
      pc::SetCloseHandler(nullptr);
      pc::SetActivityHook(nullptr);
      return;
    }
    pc::WriteString("AL=$");
    WriteDecimal(character);
    pc::WriteString(",AH=$");
    WriteDecimal(static_cast<uint8_t>(key >> 8));
  }
}

}  // namespace kw
