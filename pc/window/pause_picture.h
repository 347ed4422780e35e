// SPDX-License-Identifier: MIT
// What the window shows while the PC is suspended (the focus pause): the
// picture dimmed, with a small "PAUSED" in the middle, drawn by the window
// alone (the PC's memory and palette are left as they are).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/video.h"

namespace pc::window {

struct PausedPicture {
  std::vector<uint8_t> pixels;
  uint8_t palette[256 * 3] = {};
};

// The dimmed copy of `picture` in *out, and the picture to show from it.
detail::Picture DrawPausedPicture(const detail::Picture& picture, PausedPicture* out);

}  // namespace pc::window
