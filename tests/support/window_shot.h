// SPDX-License-Identifier: MIT
// Screenshots of a window, or of the whole screen, on the test program's X
// server: xwd's dump read back as 0xRRGGBB pixels.
#pragma once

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

}  // namespace support
