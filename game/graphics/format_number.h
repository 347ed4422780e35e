// SPDX-License-Identifier: MIT
// Fixed-width decimal text for the score panel and the high-score table.
#pragma once

#include <cstdint>
#include <string>

namespace vorblix::graphics {

// value right-aligned in width characters, padded with pad; with group, a
// separator after every third digit from the right (a comma between digits,
// a space between padding) within the same width.
std::string FormatNumber(int32_t value, uint8_t width, char pad, bool group);

}  // namespace vorblix::graphics
