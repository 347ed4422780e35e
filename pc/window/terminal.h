// SPDX-License-Identifier: MIT
// The terminal as the keyboard while no window is open: standard input in
// raw mode (no echo, no line editing) from the first read on, put back as it
// was on every way out. Without a terminal, standard input's bytes are read
// the same way.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/window/terminal_keys.h"

namespace pc::window {

// Reads what standard input holds without waiting and adds its keys. `now`
// is the time in ns (any steady origin); an escape sequence left unfinished
// for the escape delay counts as Esc. Returns false once input has ended.
bool ReadTerminal(uint64_t now, std::vector<TerminalKey>* keys);

// The descriptor to wait on for more input, or -1 when there is none to wait
// for (input ended or unusable).
int TerminalDescriptor();

// When a pending escape sequence must be decided (ns, on the clock of
// ReadTerminal's `now`), or UINT64_MAX when nothing is pending.
uint64_t TerminalEscapeDeadline();

// Puts the terminal back as it was found (safe to call at any time, more
// than once, and from a signal handler's path).
void RestoreTerminal();

}  // namespace pc::window
