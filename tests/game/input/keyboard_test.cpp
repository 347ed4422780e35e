// SPDX-License-Identifier: MIT
// The keyboard handler and its key table, fed byte by byte as the keyboard
// controller delivers them, and its place in the program's exit chain.
#include <gtest/gtest.h>

#include "game/input/keyboard.h"
#include "pc/keyboard.h"
#include "pc/power.h"

namespace vorblix::input {
namespace {

void OtherExitProcedure() {}

TEST(Keyboard, HandlerTable) {
  pc::ExitProc = OtherExitProcedure;
  HookKeyboard();
  ASSERT_TRUE(KeyboardHooked);
  EXPECT_EQ(pc::ExitProc, &KeyboardExitHandler);
  struct Step {
    uint8_t byte;
    bool left, right;
  };
  const Step steps[] = {
      {0x4B, true, false},        // Left down
      {0xE0, true, false},        // a prefix matches nothing
      {0x4D, true, true},         // grey Right (after E0): both held
      {0xE0, true, true},         //
      {0xCB, false, true},        // Left up
      {0xCB, false, true},        // a second break changes nothing
      {kScanEnter, false, true},  // Enter: only LastScan
      {0xCD, false, false},       // Right up
  };
  for (const Step& s : steps) {
    pc::detail::DeliverByte(s.byte);
    EXPECT_EQ(LastScan, s.byte);
    EXPECT_EQ(LeftPressed(), s.left) << std::hex << int{s.byte};
    EXPECT_EQ(RightPressed(), s.right) << std::hex << int{s.byte};
  }
  // The other tracked keys: Up, Down, Alt, Ctrl, both Shifts, Space.
  const uint8_t makes[] = {0x48, 0x50, 0x38, 0x1D, 0x2A, 0x36, kScanSpace};
  for (int k = 3; k <= 9; ++k) {
    pc::detail::DeliverByte(makes[k - 3]);
    EXPECT_EQ(KeyDown[k], 1) << k;
    pc::detail::DeliverByte(static_cast<uint8_t>(makes[k - 3] + 0x80));
    EXPECT_EQ(KeyDown[k], 0) << k;
  }

  pc::WriteShiftFlags(0x23);
  KeyboardExitHandler();
  EXPECT_FALSE(KeyboardHooked);
  EXPECT_EQ(pc::GetKeyboardVector(), nullptr);
  EXPECT_EQ(pc::ExitProc, &OtherExitProcedure) << "the previous head is back";
  EXPECT_EQ(pc::ReadShiftFlags(), 0);
  pc::WriteShiftFlags(0x23);
  UnhookKeyboard();
  EXPECT_EQ(pc::ReadShiftFlags(), 0x23) << "a second unhook changes nothing";
  LastScan = 0;
  pc::detail::DeliverByte(0x4B);
  EXPECT_EQ(LastScan, 0) << "unhooked, bytes go to the system's handler";
  pc::ExitProc = nullptr;
}

TEST(Keyboard, ScanToChar) {
  struct Case {
    uint8_t scan;
    char ch;
  };
  const Case cases[] = {
      {0x02, '1'},       {0x0B, '0'},   {0x0C, '-'},         {0x0D, '='},     {0x10, 'Q'},
      {0x1B, ']'},       {0x1E, 'A'},   {0x28, '\''},        {0x2C, 'Z'},     {0x34, '.'},
      {kScanSpace, ' '}, {kScanEsc, 0}, {kScanBackspace, 0}, {kScanEnter, 0}, {0x29, 0},
      {0x35, 0},         {0x9E, 0},     {0xE0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanToChar(c.scan), c.ch) << std::hex << int{c.scan};
}

}  // namespace
}  // namespace vorblix::input
