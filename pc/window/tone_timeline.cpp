// SPDX-License-Identifier: MIT
// Rendering the speaker's time line into samples: changes due before a
// sample's time are applied before it is made, and runs of one tone are made
// by the square wave, whose phase carries across runs and buffers.
#include "pc/window/tone_timeline.h"

#include <algorithm>

#include "pc/window/square_wave.h"

namespace pc::window {

void NoteTone(ToneTimeline* line, uint64_t ns, uint32_t hertz) {
  const uint32_t head = line->head.load(std::memory_order_relaxed);
  const uint32_t tail = line->tail.load(std::memory_order_acquire);
  if (head - tail >= line->ring.size()) return;
  line->ring[head % line->ring.size()] = {ns, hertz};
  line->head.store(head + 1, std::memory_order_release);
}

void RenderTones(ToneTimeline* line, int16_t* out, int count, int rate, uint64_t now_ns) {
  if (count <= 0 || rate <= 0) return;
  const int64_t buffer_ns = static_cast<int64_t>(static_cast<uint64_t>(count) * 1000000000ULL /
                                                 static_cast<uint64_t>(rate));
  const int64_t target_lag = 2 * buffer_ns;
  // The line runs two buffers behind the program. A device that stalled or
  // ran far ahead starts it again there, or at the oldest change still to
  // render when that is older (the first buffers of a device opened for a
  // tone come late): that change keeps its place, and the line works its
  // way back to two buffers, a sixteenth of a buffer each time. The small
  // drift of a device whose clock is not quite the host's (or of a driver
  // that sleeps between buffers) is taken up smoothly, a quarter of the
  // error a buffer, by stretching the time a buffer stands for, so a click
  // never breaks.
  int64_t lag = static_cast<int64_t>(now_ns - line->start_ns);
  if (!line->started || lag > 16 * buffer_ns || lag < -4 * buffer_ns) {
    uint64_t start = now_ns > static_cast<uint64_t>(target_lag) ? now_ns - target_lag : 0;
    const uint32_t tail = line->tail.load(std::memory_order_relaxed);
    if (tail != line->head.load(std::memory_order_acquire)) {
      const uint64_t oldest = line->ring[tail % line->ring.size()].ns;
      if (oldest < start && now_ns - oldest < static_cast<uint64_t>(16 * buffer_ns)) start = oldest;
    }
    line->start_ns = start;
    line->started = true;
    lag = static_cast<int64_t>(now_ns - start);
    line->lag_ns = lag;
  }
  if (line->lag_ns > target_lag)
    line->lag_ns -= std::min(buffer_ns / 16, line->lag_ns - target_lag);
  if (line->lag_ns < target_lag) line->lag_ns = target_lag;
  int64_t span = buffer_ns + (lag - line->lag_ns) / 4;
  if (span < buffer_ns / 2) span = buffer_ns / 2;
  if (span > 2 * buffer_ns) span = 2 * buffer_ns;
  const auto time_of = [&](int sample) {
    return line->start_ns + static_cast<uint64_t>(span) * static_cast<uint64_t>(sample) /
                                static_cast<uint64_t>(count);
  };
  const uint32_t head = line->head.load(std::memory_order_acquire);
  uint32_t tail = line->tail.load(std::memory_order_relaxed);
  int done = 0;
  while (done < count) {
    // Changes due at or before the next sample.
    const uint64_t at = time_of(done);
    while (tail != head && line->ring[tail % line->ring.size()].ns <= at) {
      const uint32_t hertz = line->ring[tail % line->ring.size()].hertz;
      // Silence resets the phase, so the next tone starts on its rising half.
      if (hertz == 0 || line->hertz == 0) line->phase = 0;
      line->hertz = hertz;
      ++tail;
    }
    // The run lasts until the sample at which the next change is due, or
    // to the end of the buffer.
    int run = count - done;
    if (tail != head) {
      const uint64_t next = line->ring[tail % line->ring.size()].ns;
      int until = done + 1;
      while (until < count && time_of(until) < next) ++until;
      run = until - done;
    }
    FillSquareWave(out + done, run, line->hertz, rate, &line->phase);
    done += run;
  }
  line->tail.store(tail, std::memory_order_release);
  line->start_ns += static_cast<uint64_t>(span);
}

}  // namespace pc::window
