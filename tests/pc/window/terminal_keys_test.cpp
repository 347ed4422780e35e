// SPDX-License-Identifier: MIT
// Terminal bytes and escape sequences as keys.
#include "pc/window/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc::window {
namespace {

// Keys are joined by single spaces and modifiers are written in the fixed order Ctrl, Alt, Shift,
// so expected strings must follow both. A space key prints as itself between two separators, which
// is why "Z 1" typed becomes "Z   1" with three spaces.
std::string Describe(const std::vector<TerminalKey>& keys) {
  std::string text;
  for (const TerminalKey& key : keys) {
    if (!text.empty()) text += ' ';
    if (key.modifiers & kModCtrl) text += "Ctrl+";
    if (key.modifiers & kModAlt) text += "Alt+";
    if (key.modifiers & kModShift) text += "Shift+";
    // The name is read only when the character is zero.
    text += key.character ? std::string(1, key.character) : std::string(key.name);
  }
  return text;
}

// Each call starts with a fresh parser, so no case inherits bytes from the one before. Without
// flush, an unfinished sequence at the end yields no key.
std::string Parse(const std::string& bytes, bool flush) {
  TerminalParser parser;
  std::vector<TerminalKey> keys;
  FeedTerminal(&parser, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &keys);
  if (flush) FlushTerminal(&parser, &keys);
  return Describe(keys);
}

TEST(TerminalKeys, BytesAndSequences) {
  struct Case {
    // Converted to std::string for Parse, so a case ends at its first zero byte and cannot contain
    // one.
    const char* bytes;
    const char* keys;
  } cases[] = {
      {"aZ 1!", "a Z   1 !"},  // characters stay characters (the key table adds Shift)
      {"\r\n\n\t\x7f\b", "Enter Enter Tab Backspace Backspace"},  // CR LF is one Enter
      {"\x01\x1a", "Ctrl+a Ctrl+z"},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "Up Down Right Left"},
      {"\x1bOA\x1bOD", "Up Left"},  // application cursor mode
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "Home End Home End Home End"},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "Ins Del PgUp PgDn"},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", "F1 F2 F3 F4"},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", "F1 F5 F6 F10 F11 F12"},
      {"\x1b[[A\x1b[[E", "F1 F5"},  // Linux console
      {"\x1b[1;5A\x1b[15;2~\x1b[1;3D\x1b[Z", "Ctrl+Up Shift+F5 Alt+Left Shift+Tab"},
      {"\x1bx\x1b\x7f", "Alt+x Alt+Backspace"},
      {"\x1b\x1b[A", "Esc Up"},
      {"\x1b[<0;10;5M\x1b[I", ""},  // mouse and focus reports are no keys
      {"\xc3\xa9", ""},             // a non-ASCII character has no PC key
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes, false), c.keys) << c.bytes;
}

// Both feeds must go through the same parser, because the first two bytes wait inside it.
TEST(TerminalKeys, UnfinishedSequenceWaitsThenCountsAsEsc) {
  TerminalParser parser;
  std::vector<TerminalKey> keys;
  const uint8_t head[] = {0x1B, '['};
  FeedTerminal(&parser, head, 2, &keys);
  EXPECT_TRUE(keys.empty());  // the rest may still be on its way
  const uint8_t tail[] = {'A'};
  FeedTerminal(&parser, tail, 1, &keys);
  EXPECT_EQ(Describe(keys), "Up");

  // A flush turns the waiting ESC into Esc and the byte after it into a key of its own.
  EXPECT_EQ(Parse("\x1b", true), "Esc");
  EXPECT_EQ(Parse("\x1b[", true), "Esc [");
  EXPECT_EQ(Parse("\x1bO", true), "Esc O");
  EXPECT_EQ(Parse("\x1b", false), "");
}

TEST(TerminalKeys, OverlongSequenceNeverPilesUp) {
  // 44 bytes in all: ESC and the bracket, 40 digits, then the final ~ and a plain letter.
  const std::string junk = "\x1b[" + std::string(40, '1') + "~a";
  TerminalParser parser;
  std::vector<TerminalKey> keys;
  FeedTerminal(&parser, reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), &keys);
  // At most 16 bytes may wait, however long the input.
  EXPECT_LT(parser.pending.size(), 17u);
  FlushTerminal(&parser, &keys);
  EXPECT_TRUE(parser.pending.empty());
}

}  // namespace
}  // namespace pc::window
