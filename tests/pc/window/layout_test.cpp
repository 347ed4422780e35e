// SPDX-License-Identifier: MIT
// The shown picture's geometry: the 4:3 shape, letterboxing and the sharp
// whole-number stage before the smooth stretch.
#include "pc/window/layout.h"

#include <gtest/gtest.h>

namespace pc::window {
namespace {

TEST(WindowLayout, WindowHasTheMonitorShape) {
  struct Case {
    int picture_width, scale, width, height;
  } cases[] = {{320, 1, 320, 240}, {320, 3, 960, 720}, {640, 1, 640, 480}, {1024, 2, 2048, 1536}};
  for (const Case& c : cases) {
    const Size size = WindowSize(c.picture_width, c.scale);
    EXPECT_EQ(size.width, c.width) << c.picture_width << " x" << c.scale;
    EXPECT_EQ(size.height, c.height) << c.picture_width << " x" << c.scale;
  }
}

TEST(WindowLayout, DefaultScaleFitsTheDesktop) {
  struct Case {
    int picture_width;
    Size usable;
    int scale;
  } cases[] = {
      {320, {1920, 1050}, 3},  // 960 x 720: the largest default
      {320, {800, 600}, 2},    // 960 x 720 does not fit, 640 x 480 does
      {320, {300, 200}, 1},    // nothing fits: still a window
      {640, {1920, 1050}, 1},  // the VESA modes open at their own size
      {1024, {1280, 1024}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultScale(c.picture_width, c.usable), c.scale)
        << c.picture_width << " in " << c.usable.width << "x" << c.usable.height;
  }
}

TEST(WindowLayout, DefaultWindowNeverOutgrowsTheDesktop) {
  struct Case {
    int picture_width;
    Size usable, size;
  } cases[] = {
      {320, {1280, 1024}, {960, 720}},
      {1024, {1280, 1024}, {1024, 768}},
      {1024, {1366, 740}, {986, 740}},  // scale 1 is too tall: the largest 4:3 that fits
      {800, {700, 900}, {700, 525}},
  };
  for (const Case& c : cases) {
    const Size size = DefaultWindowSize(c.picture_width, c.usable);
    EXPECT_EQ(size.width, c.size.width) << c.picture_width;
    EXPECT_EQ(size.height, c.size.height) << c.picture_width;
  }
}

TEST(WindowLayout, PictureIsCentredWithBars) {
  struct Case {
    Size output;
    Rect rect;
  } cases[] = {
      {{960, 720}, {0, 0, 960, 720}},        // exactly 4:3
      {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
      {{800, 800}, {0, 100, 800, 600}},      // bars above and below
      {{1, 1}, {0, 0, 1, 0}},                // degenerate, but no division by zero
      {{0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Rect r = PictureRect(c.output);
    EXPECT_EQ(r.x, c.rect.x);
    EXPECT_EQ(r.y, c.rect.y);
    EXPECT_EQ(r.width, c.rect.width);
    EXPECT_EQ(r.height, c.rect.height);
  }
}

TEST(WindowLayout, StageEnlargesByWholeFactorsUpToTheTarget) {
  struct Case {
    Size picture, target;
    int max_side;
    Size stage;
  } cases[] = {
      {{320, 200}, {960, 720}, 4096, {960, 800}},     // x3 across, x4 down (720 / 200 = 3.6)
      {{320, 200}, {320, 240}, 4096, {320, 400}},     // scale 1: only rows doubled
      {{640, 480}, {640, 480}, 4096, {640, 480}},     // nothing to enlarge
      {{320, 200}, {1440, 1080}, 1000, {960, 1000}},  // capped by the renderer's limit
      {{320, 200}, {100, 100}, 4096, {320, 200}},     // smaller target: no stage
  };
  for (const Case& c : cases) {
    const Size s = IntegerStage(c.picture, c.target, c.max_side);
    EXPECT_EQ(s.width, c.stage.width) << c.target.width << "x" << c.target.height;
    EXPECT_EQ(s.height, c.stage.height) << c.target.width << "x" << c.target.height;
  }
}

}  // namespace
}  // namespace pc::window
