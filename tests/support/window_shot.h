// SPDX-License-Identifier: MIT
// Screenshots of a window, or of the whole screen, on the test program's X
// server: xwd's dump read back as 0xRRGGBB pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

// A window's picture: 0xRRGGBB pixels, row by row.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// For TakeShot and ShotUntil: the whole screen, as the user sees it.
inline constexpr char kWholeScreen[] = "root";

// A screenshot of `window` (an id as xdotool writes it, or kWholeScreen);
// false when xwd failed or gave a dump of another kind than the server's
// 32-bit pixels.
bool TakeShot(const std::string& window, Shot* shot);

// Screenshots until `good` holds for one (true) or `timeout_ms` passed
// (false, the last screenshot in *shot).
bool ShotUntil(const std::string& window, const std::function<bool(const Shot&)>& good,
               int timeout_ms, Shot* shot);

// Waits up to `timeout_ms` for the window to show a picture: a pixel that
// is not black.
testing::AssertionResult PictureShown(const std::string& window, int timeout_ms = 20000);

// Runs `xdotool ARGS...` on the focused window, then waits up to
// `timeout_ms` for its picture to change from the one before: the program
// took the keys.
testing::AssertionResult KeysChangeThePicture(const std::string& window,
                                              const std::vector<std::string>& args,
                                              int timeout_ms = 10000);

}  // namespace support
