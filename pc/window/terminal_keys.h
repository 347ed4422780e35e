// SPDX-License-Identifier: MIT
// Keys typed on a terminal: its bytes and escape sequences (the common xterm,
// VT220 and Linux console forms) read as PC keys with the modifiers held for
// them. Pure byte parsing; the terminal itself lives in terminal.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc::window {

inline constexpr uint8_t kModShift = 1;
inline constexpr uint8_t kModCtrl = 2;
inline constexpr uint8_t kModAlt = 4;

struct TerminalKey {
  char character;     // a printable character (space to "~"), or 0 for a named key
  const char* name;   // the key's name ("Esc", "Up", "F5", ...) when character is 0
  uint8_t modifiers;  // kMod*: held around the key (a capital's Shift comes from its character)
};

// How long the rest of an escape sequence may take to arrive: a lone Esc is
// a key of its own once this has passed.
inline constexpr uint64_t kEscapeDelayNs = 50'000'000;

struct TerminalParser {
  std::string pending;    // the start of an escape sequence still arriving
  bool after_cr = false;  // a line feed right after a carriage return is the same Enter
  // When the pending sequence is given up (host time, ns; UINT64_MAX: none).
  uint64_t escape_deadline = UINT64_MAX;
};

// Adds the keys of `count` more bytes; an unfinished escape sequence stays
// pending until more bytes come or FlushTerminal is called.
void FeedTerminal(TerminalParser* parser, const uint8_t* bytes, size_t count,
                  std::vector<TerminalKey>* keys);
// No more bytes soon (the escape delay passed, or end of input): a pending
// sequence is an Esc press followed by its other bytes as typed keys.
void FlushTerminal(TerminalParser* parser, std::vector<TerminalKey>* keys);

// The two for a terminal read as it goes, at host time `now`: bytes fed,
// a sequence they leave unfinished waiting kEscapeDelayNs for the rest;
// and a pending sequence flushed once that wait is over or the input ended.
void FeedTerminalAt(TerminalParser* parser, const uint8_t* bytes, size_t count, uint64_t now,
                    std::vector<TerminalKey>* keys);
void FlushTerminalWhenDue(TerminalParser* parser, uint64_t now, bool ended,
                          std::vector<TerminalKey>* keys);

}  // namespace pc::window
