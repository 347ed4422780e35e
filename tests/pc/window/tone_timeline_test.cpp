// SPDX-License-Identifier: MIT
// The speaker's time line: a tone lasts as long as the program kept it on,
// to the sample, however the device's buffers cut the time.
#include "pc/window/tone_timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/clicks.h"

namespace {

using support::Click;
using support::FindClicks;

constexpr int kRate = 44100;
constexpr uint64_t kMs = 1000000;

// Renders buffers of `buffer` samples as a steady device asks for them,
// from time `from` until `until` (ns), after `changes` were noted; the
// device's clock runs `speed` times the host's.
std::vector<int16_t> Render(const std::vector<pc::window::ToneEvent>& changes, int buffer,
                            uint64_t from, uint64_t until, double speed) {
  auto line = std::make_unique<pc::window::ToneTimeline>();
  for (const auto& change : changes) pc::window::NoteTone(line.get(), change.ns, change.hertz);
  std::vector<int16_t> samples;
  const auto step = static_cast<uint64_t>(buffer * 1e9 / kRate / speed);
  for (uint64_t now = from; now < until; now += step) {
    const size_t at = samples.size();
    samples.resize(at + static_cast<size_t>(buffer));
    pc::window::RenderTones(line.get(), samples.data() + at, buffer, kRate, now);
  }
  return samples;
}

TEST(ToneTimeline, AClickLastsItsFrameWhateverTheBuffers) {
  // 55 Hz on at 1,030 ms, off one frame (1/70 s) later.
  const uint64_t on = 1030 * kMs, off = on + 1000000000ULL / 70;
  for (int buffer : {64, 512, 1024, 4096}) {
    SCOPED_TRACE(buffer);
    const std::vector<int16_t> samples =
        Render({{on, 55}, {off, 0}}, buffer, 1020 * kMs, 1500 * kMs, 1.0);
    const std::vector<Click> clicks = FindClicks(samples, kRate);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(static_cast<double>(clicks[0].length), 630.0, 1.0);
    EXPECT_NEAR(clicks[0].hertz, 55.0, 0.5);
  }
}

TEST(ToneTimeline, ChangesInsideOneBufferKeepTheirOrderAndSpacing) {
  // 55 Hz, then 110 Hz 10 ms later (no silence between: one click), then
  // silence, then 110 Hz again, in large buffers of 4096 samples.
  const uint64_t t = 1050 * kMs;
  const std::vector<int16_t> samples = Render(
      {{t, 55}, {t + 10 * kMs, 110}, {t + 20 * kMs, 0}, {t + 40 * kMs, 110}, {t + 45 * kMs, 0}},
      4096, 1000 * kMs, 1400 * kMs, 1.0);
  const std::vector<Click> clicks = FindClicks(samples, kRate);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_NEAR(static_cast<double>(clicks[0].length), 882.0, 1.0);  // 20 ms
  EXPECT_NEAR(static_cast<double>(clicks[1].length), 220.5, 1.0);  // 5 ms
  EXPECT_EQ(clicks[1].start - clicks[0].start, 1764u);             // 40 ms apart
  EXPECT_NEAR(clicks[1].hertz, 110.0, 1.0);
}

TEST(ToneTimeline, ADeviceClockOffTheHostsIsFollowedWithoutBreaks) {
  // A device 10 % fast or slow (or a driver that sleeps too little or too
  // much): after the line settled, a frame's click is a frame of the
  // device's own samples, 630 x speed, in one piece.
  for (double speed : {0.9, 1.1}) {
    SCOPED_TRACE(speed);
    std::vector<pc::window::ToneEvent> changes;
    for (int i = 0; i < 20; ++i) {
      const uint64_t on = (2000 + 100 * static_cast<uint64_t>(i)) * kMs;
      changes.push_back({on, 110});
      changes.push_back({on + 1000000000ULL / 70, 0});
    }
    const std::vector<Click> clicks =
        FindClicks(Render(changes, 512, 1000 * kMs, 5000 * kMs, speed), kRate);
    ASSERT_EQ(clicks.size(), 20u);
    for (const Click& click : clicks) {
      EXPECT_NEAR(static_cast<double>(click.length), 630.0 * speed, 630.0 * 0.03);
    }
  }
}

TEST(ToneTimeline, ADeviceThatStartsLateStillSoundsTheFirstClickWhole) {
  // The device opens at the first tone; its first buffer is asked for 40 ms
  // after the tone began, when the click is nearly over.
  const uint64_t on = 1000 * kMs, off = on + 1000000000ULL / 70;
  const std::vector<Click> clicks =
      FindClicks(Render({{on, 55}, {off, 0}, {on + 500 * kMs, 110}, {off + 500 * kMs, 0}}, 512,
                        on + 40 * kMs, on + 1000 * kMs, 1.0),
                 kRate);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_NEAR(static_cast<double>(clicks[0].length), 630.0, 630.0 * 0.07);
  EXPECT_NEAR(static_cast<double>(clicks[1].length), 630.0, 630.0 * 0.07);
}

TEST(ToneTimeline, AStalledDeviceAndAFullLineStaySound) {
  // The device asks only long after the changes: the line starts again one
  // buffer back and the last state holds (here the tone is on).
  auto line = std::make_unique<pc::window::ToneTimeline>();
  pc::window::NoteTone(line.get(), 1 * kMs, 110);
  std::vector<int16_t> samples(512, 0);
  pc::window::RenderTones(line.get(), samples.data(), 512, kRate, 5000 * kMs);
  EXPECT_EQ(FindClicks(samples, kRate).size(), 1u);
  EXPECT_EQ(FindClicks(samples, kRate)[0].length, 512u);
  // More changes than the line holds: the newest are dropped, none is
  // applied twice, and the reader empties the line.
  for (int i = 0; i < 1000; ++i) {
    pc::window::NoteTone(line.get(), 5001 * kMs, i % 2 ? 0 : 55);
  }
  pc::window::RenderTones(line.get(), samples.data(), 512, kRate, 5100 * kMs);
  EXPECT_EQ(line->head.load() - line->tail.load(), 0u);
  EXPECT_EQ(line->hertz, 0u);  // change 255, the last one kept, is silence
}

}  // namespace
