// SPDX-License-Identifier: MIT
// A small GIF87a writer for the project's own pictures: one 8-bit image with
// a 256-entry global colour table, compressed with a plain LZW encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct Picture {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width * height palette indices, row by row
  std::vector<uint8_t> palette;  // 256 x (red, green, blue), 8-bit
};

// The complete file's bytes.
std::string EncodeGif(const Picture& picture);

}  // namespace tools
