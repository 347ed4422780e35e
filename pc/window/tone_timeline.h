// SPDX-License-Identifier: MIT
// The speaker's tone changes on a time line: the program's thread notes
// each change with its time, the audio thread renders each buffer for the
// stretch of time it stands for, so a click lasts as long as the program
// kept the tone on, whatever the size of the device's buffers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace pc::window {

struct ToneEvent {
  uint64_t ns = 0;  // steady clock
  uint32_t hertz = 0;
};

struct ToneTimeline {
  // One writer (the program), one reader (the audio thread).
  std::array<ToneEvent, 256> ring{};
  std::atomic<uint32_t> head{0}, tail{0};
  // The audio thread's own.
  uint64_t start_ns = 0;  // the time of the next sample to render
  int64_t lag_ns = 0;     // how far behind the program the line aims to run
  bool started = false;
  uint32_t hertz = 0;
  uint32_t phase = 0;
};

// Notes a change to `hertz` (0: silence) at time `ns`; dropped when the
// reader is 256 changes behind.
void NoteTone(ToneTimeline* line, uint64_t ns, uint32_t hertz);

// Fills `count` samples at `rate` Hz for the stretch of time two buffers
// behind `now_ns`, so that every change falls on its own sample: a tone kept
// on for a frame sounds for a frame of the device's samples.
void RenderTones(ToneTimeline* line, int16_t* out, int count, int rate, uint64_t now_ns);

}  // namespace pc::window
