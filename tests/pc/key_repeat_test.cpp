// SPDX-License-Identifier: MIT
// The PC keyboard's typematic schedule: the delay, the rate, the key that
// repeats, and no burst after a stall.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/key_repeat.h"

namespace pc::detail {
namespace {

TEST(KeyRepeat, HeldKeyRepeatsAfterTheDelayAtTheRate) {
  KeyRepeat repeat;
  RepeatPressed(&repeat, 7, 1000);
  EXPECT_EQ(RepeatDue(&repeat, 1000 + kRepeatDelayNs - 1), -1);
  EXPECT_EQ(RepeatDeadline(repeat), 1000 + kRepeatDelayNs);
  EXPECT_EQ(RepeatDue(&repeat, 1000 + kRepeatDelayNs), 7);
  EXPECT_EQ(RepeatDue(&repeat, 1000 + kRepeatDelayNs), -1);  // once per due time
  EXPECT_EQ(RepeatDue(&repeat, 1000 + kRepeatDelayNs + kRepeatPeriodNs), 7);
  // 10.9 a second.
  EXPECT_NEAR(1e9 / static_cast<double>(kRepeatPeriodNs), 10.9, 1e-6);
}

TEST(KeyRepeat, ReleaseOrAnotherKeyEndsTheRepeat) {
  KeyRepeat repeat;
  RepeatPressed(&repeat, 7, 0);
  RepeatPressed(&repeat, 9, 100);  // another key goes down: only it repeats, after its own delay
  EXPECT_EQ(RepeatDue(&repeat, kRepeatDelayNs), -1);
  EXPECT_EQ(RepeatDue(&repeat, 100 + kRepeatDelayNs), 9);
  RepeatReleased(&repeat, 7);  // releasing the earlier key changes nothing
  EXPECT_EQ(RepeatDue(&repeat, 100 + kRepeatDelayNs + kRepeatPeriodNs), 9);
  RepeatReleased(&repeat, 9);
  EXPECT_EQ(RepeatDue(&repeat, 10 * kRepeatDelayNs), -1);
  EXPECT_EQ(RepeatDeadline(repeat), UINT64_MAX);
}

TEST(KeyRepeat, NoBurstAfterAStall) {
  KeyRepeat repeat;
  RepeatPressed(&repeat, 3, 0);
  const uint64_t late = kRepeatDelayNs + 50 * kRepeatPeriodNs;  // the program was busy
  EXPECT_EQ(RepeatDue(&repeat, late), 3);
  EXPECT_EQ(RepeatDue(&repeat, late), -1);
  EXPECT_EQ(RepeatDeadline(repeat), late + kRepeatPeriodNs);
}

}  // namespace
}  // namespace pc::detail
