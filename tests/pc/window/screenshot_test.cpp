// SPDX-License-Identifier: MIT
// The name of a screenshot the window saves: the prefix, the local time,
// and a number for a second picture within the same second.
#include "pc/window/screenshot.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(ScreenshotName, TimeStampAndNumber) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  when.tm_sec = 5;
  EXPECT_EQ(pc::window::ScreenshotName("snap-", when, 1), "snap-20260102-030405.png");
  EXPECT_EQ(pc::window::ScreenshotName("/tmp/x/", when, 2), "/tmp/x/20260102-030405-2.png");
}

}  // namespace
