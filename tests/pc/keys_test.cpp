// SPDX-License-Identifier: MIT
// The key table and the BIOS's view of a key press: set-1 bytes to the
// handler, the (character, scan code) pair in the queue, the shift flags.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "tests/pc/machine_fixture.h"

namespace {

using pc::detail::KeyFromName;
using pc_test::ReceivedBytes;

constexpr uint8_t kNumLock = pc::detail::kNumLockFlag;
constexpr uint8_t kLShift = pc::detail::kLeftShiftFlag;
constexpr uint8_t kCtrl = pc::detail::kCtrlFlag;
constexpr uint8_t kAlt = pc::detail::kAltFlag;

// One row of the table below: the state before a press, then what the handler and the queue must
// get from it.
struct KeyCase {
  const char* name;
  uint8_t flags;                 // shift state when the key goes down
  std::vector<uint8_t> press;    // bytes of the press
  std::vector<uint8_t> release;  // bytes of the release
  // Low byte of the value ReadKey returns; 0 for keys that have no character, such as F1.
  int character;                 // -1: nothing queued
  // High byte of that value, ignored when nothing is queued. It can differ from the byte sent: F11
  // sends 57h but queues 85h, and F1 with Shift queues 54h instead of 3Bh.
  int scan;
};

// A release is the press code with bit 7 set, 1Eh to 9Eh, and an E0h prefix is sent again before
// it. Caps Lock and Shift cancel each other on letters, and Caps Lock leaves digits alone. Ctrl
// turns a letter into its place in the alphabet, A to 1 and Z to 26. Keypad digits need exactly
// one of Num Lock and Shift.
const KeyCase kCases[] = {
    {"A", kNumLock, {0x1E}, {0x9E}, 97, 30},
    {"a", kNumLock, {0x1E}, {0x9E}, 97, 30},  // names ignore case
    {"A", kNumLock | kLShift, {0x1E}, {0x9E}, 'A', 30},
    {"A", kCtrl, {0x1E}, {0x9E}, 1, 30},
    {"Z", kCtrl, {0x2C}, {0xAC}, 26, 0x2C},
    {"A", kAlt, {0x1E}, {0x9E}, 0, 30},
    {"A", pc::detail::kCapsLockFlag, {0x1E}, {0x9E}, 'A', 30},
    {"A", pc::detail::kCapsLockFlag | kLShift, {0x1E}, {0x9E}, 'a', 30},
    {"1", pc::detail::kCapsLockFlag, {0x02}, {0x82}, '1', 2},
    {"Enter", kNumLock, {0x1C}, {0x9C}, 13, 28},
    {"Esc", kNumLock, {0x01}, {0x81}, 27, 1},
    {"Backspace", 0, {0x0E}, {0x8E}, 8, 0x0E},
    {"Tab", 0, {0x0F}, {0x8F}, 9, 0x0F},
    {"Space", 0, {0x39}, {0xB9}, 32, 0x39},
    {"F1", kNumLock, {0x3B}, {0xBB}, 0, 59},
    {"F10", 0, {0x44}, {0xC4}, 0, 0x44},
    {"F11", 0, {0x57}, {0xD7}, 0, 0x85},
    {"F12", 0, {0x58}, {0xD8}, 0, 0x86},
    {"F1", kLShift, {0x3B}, {0xBB}, 0, 0x54},
    {"Up", kNumLock, {0xE0, 0x48}, {0xE0, 0xC8}, 0, 0x48},
    {"Left", 0, {0xE0, 0x4B}, {0xE0, 0xCB}, 0, 0x4B},
    {"Right", 0, {0xE0, 0x4D}, {0xE0, 0xCD}, 0, 0x4D},
    {"Down", kNumLock | kLShift, {0xE0, 0x50}, {0xE0, 0xD0}, 0, 0x50},
    {"KP4", kNumLock, {0x4B}, {0xCB}, '4', 0x4B},
    {"KP0", kNumLock, {0x52}, {0xD2}, '0', 0x52},
    {"KP9", kNumLock, {0x49}, {0xC9}, '9', 0x49},
    {"KP4", 0, {0x4B}, {0xCB}, 0, 0x4B},                   // cursor meaning
    {"KP8", kNumLock | kLShift, {0x48}, {0xC8}, 0, 0x48},  // Shift inverts Num Lock
    {"KP8", kLShift, {0x48}, {0xC8}, '8', 0x48},
    {"1", 0, {0x02}, {0x82}, '1', 2},
    {"1", kLShift, {0x02}, {0x82}, '!', 2},
    {"0", 0, {0x0B}, {0x8B}, '0', 0x0B},
    {"-", kLShift, {0x0C}, {0x8C}, '_', 0x0C},
    {"=", 0, {0x0D}, {0x8D}, '=', 0x0D},
    {"[", kLShift, {0x1A}, {0x9A}, '{', 0x1A},
    {"]", 0, {0x1B}, {0x9B}, ']', 0x1B},
    {";", kLShift, {0x27}, {0xA7}, ':', 0x27},
    {"'", kLShift, {0x28}, {0xA8}, '"', 0x28},
    {"`", 0, {0x29}, {0xA9}, '`', 0x29},
    {"\\", kLShift, {0x2B}, {0xAB}, '|', 0x2B},
    {",", 0, {0x33}, {0xB3}, ',', 0x33},
    {".", kLShift, {0x34}, {0xB4}, '>', 0x34},
    {"/", kLShift, {0x35}, {0xB5}, '?', 0x35},
    {"LShift", 0, {0x2A}, {0xAA}, -1, 0},
    {"RShift", 0, {0x36}, {0xB6}, -1, 0},
    {"LCtrl", 0, {0x1D}, {0x9D}, -1, 0},
    {"LAlt", 0, {0x38}, {0xB8}, -1, 0},
    {"NumLock", kNumLock, {0x45}, {0xC5}, -1, 0},
    {"RCtrl", 0, {0xE0, 0x1D}, {0xE0, 0x9D}, -1, 0},
    {"KPEnter", 0, {0xE0, 0x1C}, {0xE0, 0x9C}, 13, 0x1C},
};

TEST(KeyTranslation, ScriptNameToSet1BytesAndBiosPair) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + " with flags " + std::to_string(c.flags));
    // A new machine for each row, so no queued key or held modifier carries over to the next one.
    pc_test::FreshMachine();
    // Has to follow the reset, which turns Num Lock on, and precede the press, since the character
    // is chosen from the flags at that moment.
    pc::WriteShiftFlags(c.flags);
    pc_test::RecordBytes();
    const pc::detail::Key key = KeyFromName(c.name);
    // Stops the whole test, not just this row, before an unknown key could be delivered.
    ASSERT_NE(key, pc::detail::kNoKey);
    pc::detail::DeliverKey(key, true);
    EXPECT_EQ(ReceivedBytes(), c.press);
    if (c.character < 0) {
      EXPECT_FALSE(pc::KeyWaiting());
    } else {
      // Must stop here on failure: with an empty queue and no script, ReadKey would end the
      // process instead of returning.
      ASSERT_TRUE(pc::KeyWaiting());
      // For plain A this is 30 * 256 + 97, or 1E61h.
      EXPECT_EQ(pc::ReadKey(), (c.scan << 8) | c.character);
    }
    // Starts the record afresh, so the comparison below sees the release bytes alone.
    pc_test::RecordBytes();
    pc::detail::DeliverKey(key, false);
    EXPECT_EQ(ReceivedBytes(), c.release);
  }
}

TEST(KeyTranslation, ModifiersAndLocksKeepTheShiftFlags) {
  pc_test::FreshMachine();
  EXPECT_EQ(pc::ReadShiftFlags(), kNumLock);  // on at power-on, as a PC BIOS sets it
  const auto press = [](const char* name, bool down) {
    pc::detail::DeliverKey(KeyFromName(name), down);
  };
  press("LShift", true);
  press("RShift", true);
  // The two Shift keys have a flag each, while both Ctrl keys share one.
  EXPECT_EQ(pc::ReadShiftFlags(), kNumLock | kLShift | pc::detail::kRightShiftFlag);
  press("LShift", false);
  press("RShift", false);
  press("LCtrl", true);
  press("RCtrl", true);
  // With one shared flag, the held keys have to be tracked separately; clearing the flag on any
  // Ctrl release would lose the right one here.
  press("LCtrl", false);  // the other Ctrl is still down
  EXPECT_EQ(pc::ReadShiftFlags(), kNumLock | kCtrl);
  press("RCtrl", false);
  press("LAlt", true);
  EXPECT_EQ(pc::ReadShiftFlags(), kNumLock | kAlt);
  press("LAlt", false);
  press("NumLock", true);
  // Were repeats to toggle too, two presses would leave Num Lock on and the flags would not come
  // to 0.
  press("NumLock", true);  // a repeat does not toggle again
  press("NumLock", false);
  EXPECT_EQ(pc::ReadShiftFlags(), 0);
  // Num Lock is off by now, so the key queues character 0 with scan code 47h rather than the digit
  // 7.
  press("KP7", true);
  EXPECT_EQ(pc::ReadKey(), 0x4700);  // Home
  pc::WriteShiftFlags(0x00);
  EXPECT_EQ(pc::ReadShiftFlags(), 0);
}

TEST(KeyTranslation, RepeatedPressSendsTheMakeCodeAndPairAgain) {
  pc_test::FreshMachine();
  pc_test::RecordBytes();
  const pc::detail::Key backspace = KeyFromName("Backspace");
  pc::detail::DeliverKey(backspace, true);
  // A second press with no release between is how a held key's repeat arrives.
  pc::detail::DeliverKey(backspace, true);
  pc::detail::DeliverKey(backspace, false);
  // Two make codes but a single break code; the release adds nothing to the queue either.
  EXPECT_EQ(ReceivedBytes(), (std::vector<uint8_t>{0x0E, 0x0E, 0x8E}));
  EXPECT_EQ(pc::ReadKey(), 0x0E08);
  EXPECT_EQ(pc::ReadKey(), 0x0E08);
  EXPECT_FALSE(pc::KeyWaiting());
}

TEST(KeyTranslation, FullQueueDropsFurtherKeys) {
  pc_test::FreshMachine();
  // Eighteen letters for a queue that holds sixteen: the oldest stay, and Q and R are lost.
  const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                           "J", "K", "L", "M", "N", "O", "P", "Q", "R"};
  for (const char* name : letters) {
    pc::detail::DeliverKey(KeyFromName(name), true);
    pc::detail::DeliverKey(KeyFromName(name), false);
  }
  std::string read;
  while (pc::KeyWaiting()) read += static_cast<char>(pc::ReadKey() & 0xFF);
  EXPECT_EQ(read, "abcdefghijklmnop");
}

TEST(KeyTable, NamesCodesAndUsagesAreUnique) {
  std::set<std::string> names;
  std::set<std::pair<int, bool>> codes;
  std::set<int> usages;
  for (const pc::detail::KeyInfo& k : pc::detail::kKeys) {
    // Compared in lower case because lookup ignores case; two names differing only in case would
    // be the same name to a script.
    std::string lower = k.name;
    // The cast matters because tolower is undefined for negative values other than EOF, and char
    // may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(names.insert(lower).second) << k.name;
    // The make code alone is not unique: Up and KP8 both use 48h, and the second member tells them
    // apart.
    EXPECT_TRUE(codes.insert({k.make, k.grey}).second) << k.name;
    EXPECT_TRUE(usages.insert(k.hid).second) << k.name;
    // Bit 7 marks a release, so a make code that had it set could not be told from a break code.
    EXPECT_LT(k.make, 0x80) << k.name;
  }
}

TEST(KeyTable, LookupsByUsageAndCharacter) {
  struct Case {
    unsigned usage;  // USB HID usage (SDL scancode)
    const char* name;
  };
  const Case usages[] = {{0x04, "A"},   {0x1D, "Z"},     {0x27, "0"},      {0x28, "Enter"},
                         {0x29, "Esc"}, {0x2C, "Space"}, {0x3A, "F1"},     {0x4F, "Right"},
                         {0x52, "Up"},  {0x62, "KP0"},   {0xE1, "LShift"}, {0xE4, "RCtrl"}};
  for (const Case& c : usages)
    EXPECT_EQ(pc::detail::KeyFromHidUsage(c.usage), KeyFromName(c.name)) << c.name;
  EXPECT_EQ(pc::detail::KeyFromHidUsage(0x00), pc::detail::kNoKey);

  struct CharCase {
    char c;
    const char* name;
    bool shift;
  };
  // One key serves both its characters, as 7 does for "7" and "&", with only the Shift result
  // differing. Code 127 also finds Backspace, although pressing that key queues character 8.
  const CharCase chars[] = {{'a', "A", false},         {'A', "A", true},       {'7', "7", false},
                            {'&', "7", true},          {' ', "Space", false},  {'/', "/", false},
                            {'?', "/", true},          {'\r', "Enter", false}, {27, "Esc", false},
                            {127, "Backspace", false}, {'~', "`", true}};
  for (const CharCase& c : chars) {
    // Starts as the opposite of the expected answer, so the lookup has to write the result in both
    // cases, false included.
    bool shift = !c.shift;
    EXPECT_EQ(pc::detail::KeyForCharacter(c.c, &shift), KeyFromName(c.name)) << c.name;
    EXPECT_EQ(shift, c.shift) << c.name;
  }
  bool shift = false;
  // Characters that no key is listed for give kNoKey; what becomes of the Shift result is not
  // checked then.
  EXPECT_EQ(pc::detail::KeyForCharacter(0, &shift), pc::detail::kNoKey);
  EXPECT_EQ(pc::detail::KeyForCharacter('\x01', &shift), pc::detail::kNoKey);
}

}  // namespace
