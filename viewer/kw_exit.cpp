// SPDX-License-Identifier: MIT
// The ways a KW run ends. Each returns the screen to text mode (unless it is
// already the end of the choice) and goes through FinishRun, which empties the
// keyboard buffer so that no key reaches the program started next.
#include "viewer/kw_exit.h"

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/timer.h"
#include "pc/video.h"
#include "viewer/kw.h"
#include "viewer/kw_messages.h"

namespace kw {

void RestoreTextMode() {
  pc::SetVideoMode(pc::kTextMode);
}

void DrainKeyboard() {
  // Only the low byte of the tick count is watched, as the DOS program did:
  // it changes at every tick, which is all the count needs.
  uint8_t changes = 0;
  uint8_t last_tick = static_cast<uint8_t>(pc::BiosTicks());
  for (;;) {
    if (pc::KeyWaiting()) {
      pc::ReadKey();
      changes = 0;
    }
    const uint8_t tick = static_cast<uint8_t>(pc::BiosTicks());
    if (tick != last_tick) {
      last_tick = tick;
      if (++changes == 10) return;
    }
  }
}

void FinishRun() {
  DrainKeyboard();
  pc::Exit(ExitCode);
}

void FatalExit(const char* message) {
  ExitCode = 1;
  RestoreTextMode();
  pc::WriteString(message);
  FinishRun();
}

void ExplainedExit(const char* message) {
  ExitCode = 1;
  RestoreTextMode();
  pc::WriteString(message);
  pc::WriteString(kExplanationTail);
  pc::ReadKey();  // any key at all, removed from the buffer
  FinishRun();
}

}  // namespace kw
