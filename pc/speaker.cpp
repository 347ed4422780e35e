// The PC speaker: a square tone through the backend, or silence.
#include "pc/speaker.h"

#include "pc/backend.h"
#include "pc/host.h"

namespace pc {

void ToneOn(unsigned hertz) {
  // At 18 Hz and below the timer's divisor 1,193,181 / f no longer fits in
  // 16 bits, so the PC's routine leaves the speaker as it is.
  if (hertz <= 18) return;
  detail::ActiveBackend().Tone(hertz);
}

void ToneOff() {
  detail::ActiveBackend().Tone(0);
}

}  // namespace pc
