// Rendering the speaker's time line into samples: changes due before a
// sample's time are applied before it is made, and runs of one tone are made
// by the square wave, whose phase carries across runs and buffers.
#include "pc/window/tone_timeline.h"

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
  const uint64_t buffer_ns =
      static_cast<uint64_t>(count) * 1000000000ULL / static_cast<uint64_t>(rate);
  // Normally the line runs one buffer behind; more than three behind (the
  // device stalled) or ahead of the program (it asked twice at once) loses
  // the rhythm, and the line starts again one buffer back.
  if (!line->started || line->start_ns + 3 * buffer_ns < now_ns || line->start_ns > now_ns) {
    line->start_ns = now_ns > buffer_ns ? now_ns - buffer_ns : 0;
    line->started = true;
  }
  const uint32_t head = line->head.load(std::memory_order_acquire);
  uint32_t tail = line->tail.load(std::memory_order_relaxed);
  int done = 0;
  while (done < count) {
    // Changes due at or before the next sample.
    const uint64_t at =
        line->start_ns + static_cast<uint64_t>(done) * 1000000000ULL / static_cast<uint64_t>(rate);
    while (tail != head && line->ring[tail % line->ring.size()].ns <= at) {
      const uint32_t hertz = line->ring[tail % line->ring.size()].hertz;
      // Silence resets the phase, so the next tone starts on its rising half.
      if (hertz == 0 || line->hertz == 0) line->phase = 0;
      line->hertz = hertz;
      ++tail;
    }
    // The run lasts until the next change or the end of the buffer.
    int run = count - done;
    if (tail != head) {
      const uint64_t next = line->ring[tail % line->ring.size()].ns;
      const uint64_t offset = (next - line->start_ns) * static_cast<uint64_t>(rate);
      const int64_t until = static_cast<int64_t>((offset + 999999999ULL) / 1000000000ULL);
      if (until - done < run) run = static_cast<int>(until - done);
      if (run < 1) run = 1;
    }
    FillSquareWave(out + done, run, line->hertz, rate, &line->phase);
    done += run;
  }
  line->tail.store(tail, std::memory_order_release);
  line->start_ns += buffer_ns;
}

}  // namespace pc::window
