// SPDX-License-Identifier: MIT
// The click finder on samples made by the speaker's own square wave, so
// that what the capture test measures is known to be measured right.
#include "tests/support/clicks.h"

#include <gtest/gtest.h>

#include "pc/window/square_wave.h"

namespace support {
namespace {

constexpr int kRate = 44100;

// `count` samples of the speaker's tone (0: silence); after silence the
// wave starts on its rising half, as the speaker's does.
void AddTone(std::vector<int16_t>* samples, uint32_t hertz, int count) {
  const size_t at = samples->size();
  samples->resize(at + static_cast<size_t>(count));
  uint32_t phase = 0;
  pc::window::FillSquareWave(samples->data() + at, count, hertz, kRate, &phase);
}

TEST(FindClicks, LengthsAndFrequencies) {
  struct Case {
    uint32_t hertz;
    int samples;
    double expected_hertz;  // 0: shorter than a half period
  } cases[] = {
      {55, 630, 55.0},                                        // one frame of the landing click
      {110, 630, 110.0},                                      // one frame of the vanishing click
      {110, 1024, 110.0}, {440, 200, 440.0}, {55, 300, 0.0},  // not yet a half period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hertz);
    std::vector<int16_t> samples;
    AddTone(&samples, 0, 100);
    AddTone(&samples, c.hertz, c.samples);
    AddTone(&samples, 0, 100);
    const std::vector<Click> clicks = FindClicks(samples, kRate);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].start, 100u);
    EXPECT_EQ(clicks[0].length, static_cast<size_t>(c.samples));
    EXPECT_NEAR(clicks[0].hertz, c.expected_hertz, c.expected_hertz * 0.01);
  }
}

TEST(FindClicks, SeparateClicksAndEdgesOfTheCapture) {
  std::vector<int16_t> samples;
  AddTone(&samples, 55, 630);  // from the very first sample
  AddTone(&samples, 0, 1);     // one silent sample parts two clicks
  AddTone(&samples, 110, 630);
  AddTone(&samples, 0, 5000);
  AddTone(&samples, 110, 300);  // cut by the end of the capture
  const std::vector<Click> clicks = FindClicks(samples, kRate);
  ASSERT_EQ(clicks.size(), 3u);
  EXPECT_EQ(clicks[0].start, 0u);
  EXPECT_NEAR(clicks[0].hertz, 55.0, 0.5);
  EXPECT_EQ(clicks[1].start, 631u);
  EXPECT_NEAR(clicks[1].hertz, 110.0, 1.0);
  EXPECT_EQ(clicks[2].length, 300u);
  EXPECT_TRUE(FindClicks(std::vector<int16_t>(1000, 0), kRate).empty());
  EXPECT_TRUE(FindClicks({}, kRate).empty());
}

}  // namespace
}  // namespace support
