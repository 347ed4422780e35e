// SPDX-License-Identifier: MIT
// The speaker's square wave: its half periods, its phase across buffers, its silences.
#include <gtest/gtest.h>

#include <vector>

#include "pc/pc_time.h"
#include "pc/window/square_wave.h"

namespace pc::window {
namespace {

// Lengths of the runs of equal samples, in order.
std::vector<int> Runs(const std::vector<int16_t>& samples) {
  std::vector<int> runs;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i == 0 || samples[i] != samples[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  return runs;
}

TEST(SquareWave, HalfPeriodsMatchTheFrequency) {
  // 441 Hz at 44,100 samples a second: 100 samples a period, 50 high, 50 low.
  std::vector<int16_t> samples(400);
  uint32_t phase = 0;
  FillSquareWave(samples.data(), 400, 441, 44100, &phase);
  EXPECT_EQ(samples[0], kSpeakerLevel);
  EXPECT_EQ(samples[50], -kSpeakerLevel);
  const std::vector<int> runs = Runs(samples);
  ASSERT_EQ(runs.size(), 8u);
  for (int run : runs) EXPECT_NEAR(run, 50, 1);
}

TEST(SquareWave, PhaseCarriesAcrossBuffers) {
  std::vector<int16_t> whole(1000), split(1000);
  uint32_t a = 0, b = 0;
  FillSquareWave(whole.data(), 1000, 1000, 48000, &a);
  FillSquareWave(split.data(), 333, 1000, 48000, &b);
  FillSquareWave(split.data() + 333, 667, 1000, 48000, &b);
  EXPECT_EQ(whole, split);
}

TEST(SquareWave, SilenceAndUnplayableTones) {
  std::vector<int16_t> samples(64, 1);
  uint32_t phase = 12345;
  FillSquareWave(samples.data(), 64, 0, 44100, &phase);
  EXPECT_EQ(samples, std::vector<int16_t>(64, 0));
  EXPECT_EQ(phase, 0u);  // the next tone starts on its rising half
  std::fill(samples.begin(), samples.end(), 1);
  // The timer's highest tone (divisor 1), far above half the rate.
  FillSquareWave(samples.data(), 64, static_cast<uint32_t>(detail::kPitHz), 44100, &phase);
  EXPECT_EQ(samples, std::vector<int16_t>(64, 0));
}

}  // namespace
}  // namespace pc::window
