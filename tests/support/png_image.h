// SPDX-License-Identifier: MIT
// The layer's snapshots read back: 8-bit indexed PNG pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace support {

// An 8-bit indexed PNG as the layer writes it.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // palette indices, row by row
  std::vector<uint8_t> palette;  // 256 x (r, g, b), 8-bit
  int palette_entries = 0;       // as many as the file holds; the rest are black
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when the file is missing or is no 8-bit indexed (palette) PNG.
bool ReadIndexedPng(const std::string& path, IndexedImage* image);

}  // namespace support
