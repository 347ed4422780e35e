// SPDX-License-Identifier: MIT
// The keyboard, two views of one source: the raw set-1 byte stream that the
// keyboard interrupt delivers one byte at a time (make, break = make + 80h,
// E0h before a grey key), and the BIOS type-ahead queue of character and
// scan code pairs.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace pc {

// INT 9, the keyboard interrupt. The handler reads its byte from port 60h.
// Empty (nullptr) means the BIOS's own handler: bytes go nowhere but the
// BIOS queue.
using InterruptHandler = void (*)();
InterruptHandler GetKeyboardVector();
void SetKeyboardVector(InterruptHandler handler);
uint8_t ReadKeyboardPort();

// A loop that waits for a keyboard byte to change calls this on each turn:
// time passes until the next keyboard event (headless: the next scripted
// event; with none left the run ends with exit code 124).
void IdleForKey();

// BIOS data 0040:0017, the shift-state flags.
void WriteShiftFlags(uint8_t flags);
uint8_t ReadShiftFlags();

// INT 16h function 0: waits for a key and removes it; scan code in the high
// byte, character code in the low byte.
uint16_t ReadKey();
// INT 16h function 1: is a key waiting? (Headless, when none is: time moves
// to the next scripted event or the next BIOS tick, whichever comes first.)
bool KeyWaiting();

}  // namespace pc

// Inside the layer: how the backends hand in the keyboard's input, on the
// program's thread.
namespace pc::detail {

// A key went down (or repeats, when it is already down) or up: its set-1
// bytes go to the keyboard interrupt one at a time and, on a press, its BIOS
// pair joins the type-ahead queue (shift state and Num Lock as on a PC).
void DeliverKey(Key key, bool down);
// One raw byte to the keyboard interrupt, nothing in the queue.
void DeliverByte(uint8_t byte);
// The keyboard at power-on: no handler, an empty queue, Num Lock on.
void ResetKeyboard();

}  // namespace pc::detail
