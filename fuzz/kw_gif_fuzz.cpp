// SPDX-License-Identifier: MIT
// Fuzz target for KW's GIF reader: any bytes as a picture file, read in
// pieces of varying size, into a row sink that checks every row against the
// image's descriptor: inside the image, cut to the line buffer, each row at
// most once. The reader must end (trailer or a result code) without touching
// memory outside its two work blocks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "viewer/gif_reader.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;
size_t g_piece = 65535;
uint16_t g_screen_width = 0, g_screen_height = 0;
bool g_mode_set = false;
std::vector<bool> g_rows_drawn;  // of the current image
volatile uint8_t g_sink = 0;

long ReadPieces(uint8_t* buffer, unsigned size) {
  if (size != 65535) std::abort();
  const size_t n = std::min({static_cast<size_t>(size), g_piece, g_size - g_at});
  std::memcpy(buffer, g_data + g_at, n);
  g_at += n;
  return static_cast<long>(n);
}

void Place(uint16_t width, uint16_t height) {
  g_screen_width = width;
  g_screen_height = height;
}

void EnterMode() {
  if (g_mode_set) std::abort();  // once per file
  g_mode_set = true;
}

void Load(const uint8_t* rgb, unsigned count) {
  if (!g_mode_set || count > 256) std::abort();
  uint8_t all = 0;
  for (unsigned i = 0; i < count * 3; ++i) all |= rgb[i];
  if (all > 63) std::abort();  // components are 6-bit
  // Every image starts with the global table's load.
  if (rgb == kw::gif::GlobalPalette) g_rows_drawn.assign(kw::gif::Image.height, false);
}

void Put(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  const kw::gif::ImageDescriptor& image = kw::gif::Image;
  if (!g_mode_set || width == 0 || width != std::min<unsigned>(image.width, kw::gif::kLineBytes) ||
      left != image.left || top != image.top || row >= g_rows_drawn.size() || g_rows_drawn[row]) {
    std::abort();
  }
  g_rows_drawn[row] = true;
  uint8_t sum = 0;
  for (unsigned i = 0; i < width; ++i) sum = static_cast<uint8_t>(sum + pixels[i]);
  g_sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses how much each read returns, so that refills land
  // everywhere; the rest is the file.
  if (size == 0) return 0;
  static const size_t kPieces[] = {65535, 1, 2, 3, 7, 64, 255, 256};
  g_piece = kPieces[data[0] % 8];
  g_data = data + 1;
  g_size = size - 1;
  g_at = 0;
  g_mode_set = false;
  // Buffers of exactly the work blocks' sizes, fresh each run.
  std::vector<uint8_t> read_buffer(65536), decode_area(40976);
  const kw::gif::GifHooks hooks = {ReadPieces, Place, EnterMode, Load, Put};
  kw::gif::ReadGif(hooks, read_buffer.data(), decode_area.data());
  return 0;
}
