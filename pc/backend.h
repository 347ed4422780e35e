// SPDX-License-Identifier: MIT
// Inside the layer: what a backend supplies to the common machine. The
// machine (pc/*.cpp) keeps the PC's state (memory, palette, modes, the
// keyboard's state and queue, the exit chain) and builds every public call
// on these few operations; a backend only knows time, input and showing.
//
// Calling rules (all calls on the program's thread, never re-entered):
// - Open once, from Start, after the settings were read; Close once, from
//   Exit, after the exit chain ran and the text screen was shown. Nothing is
//   called before Open or after Close.
// - The machine derives the retrace, the BIOS tick and the time of day from
//   Now() alone (pc_time.h); a backend keeps no tick of its own.
// - Sleep is the only place where time passes. The machine calls it in a
//   loop until Now() >= deadline (so returning early is allowed), and after
//   every return looks at close requests. With wake_on_input it is a single
//   call: return once at least one input event was delivered, at the
//   deadline, or when CloseRequested() turns true. kForever with
//   wake_on_input is a wait for a key (headless: the next scripted event).
// - Present is called when a retrace begins inside WaitUntilRetrace, after
//   every mode set (the picture's size may have changed), before each wait
//   for a key (IdleForKey, ReadKey with an empty queue), and never from
//   inside Sleep or Poll.
// - Poll is called from InputStatus, VesaSetWindow, KeyWaiting, ReadKey,
//   BiosTicks and GetTimeOfDay, between waits; it may deliver input and may
//   present when a retrace passed while the program was busy.
// - DeliverKey, DeliverByte (keyboard.h) and DeliverClose (power.h) may be
//   called only from inside Sleep and Poll.
//   They run the program's keyboard handler synchronously; while they run,
//   the machine makes no further Sleep or Poll call.
// - Tone(0) is silence; the machine has already dropped the tones below
//   kLowestTone (speaker.h).
#pragma once

#include <cstdint>

namespace pc::detail {

inline constexpr uint64_t kForever = UINT64_MAX;

struct Backend {
  const char* name;  // as PCHOST_VIDEO names it
  // True where a person sees the picture (the window, the page): the
  // settings file, the recording and the playing are a display's.
  bool display;
  // True where the time of day counts from PCHOST_CLOCK, with Now(); false
  // where it is the host's own.
  bool virtual_clock;
  // Opens the display (and the audio device). False: the adapter counts as
  // absent; the machine then answers every video query as a PC without one.
  bool (*Open)();
  // Nanoseconds since the program started (virtual in headless).
  uint64_t (*Now)();
  // Lets time pass until deadline (ns since start; kForever: none), handing
  // the input that arrives meanwhile to the Deliver calls. With
  // wake_on_input it returns as soon as one input event has been delivered.
  void (*Sleep)(uint64_t deadline, bool wake_on_input);
  // Called by the port accesses between waits: a program that never waits
  // still sees its input and shows its picture. Must be cheap.
  void (*Poll)();
  // A retrace began, or the mode changed: show the visible picture.
  void (*Present)();
  // The speaker: 0 is silence.
  void (*Tone)(unsigned hertz);
  // Closes the window and the audio device; restores the terminal.
  void (*Close)();
  // Gives the terminal back as the backend found it, from a signal handler:
  // async-signal-safe, harmless at any moment and more than once. Null for a
  // backend that never changes the terminal.
  void (*RestoreTerminal)();
};

}  // namespace pc::detail
