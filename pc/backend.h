// Inside the layer: what a backend supplies to the common machine. The
// machine (machine.cpp) keeps the PC's state (memory, palette, modes, the
// keyboard's state and queue, the exit chain) and builds every public call
// on these few operations; a backend only knows time, input and showing.
#pragma once

#include <cstdint>
#include <string>

namespace pc::detail {

inline constexpr uint64_t kForever = UINT64_MAX;
inline constexpr uint64_t kNsPerSecond = 1000000000ULL;

struct Backend {
  const char* name;
  // Opens the display (and the audio device). False: the adapter counts as
  // absent; the machine then answers every video query as a PC without one.
  bool (*Open)();
  // Nanoseconds since the program started (virtual in headless).
  uint64_t (*Now)();
  // Lets time pass until deadline (ns since start; kForever: none), handing
  // the input that arrives meanwhile to the Deliver calls of machine.h. With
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
};

const Backend& HeadlessBackend();
const Backend& NoneBackend();
const Backend& WindowBackend();

}  // namespace pc::detail
