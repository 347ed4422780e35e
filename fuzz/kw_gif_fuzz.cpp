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

const uint8_t* Data = nullptr;
size_t Size = 0, At = 0;
size_t Piece = 65535;
uint16_t ScreenWidth = 0, ScreenHeight = 0;
bool ModeSet = false;
std::vector<bool> RowsDrawn;  // of the current image
volatile uint8_t Sink = 0;

long ReadPieces(uint8_t* buffer, unsigned size) {
  if (size != 65535) std::abort();
  const size_t n = std::min({static_cast<size_t>(size), Piece, Size - At});
  std::memcpy(buffer, Data + At, n);
  At += n;
  return static_cast<long>(n);
}

void Place(uint16_t width, uint16_t height) {
  ScreenWidth = width;
  ScreenHeight = height;
}

void EnterMode() {
  if (ModeSet) std::abort();  // once per file
  ModeSet = true;
}

void Load(const uint8_t* rgb, unsigned count) {
  if (!ModeSet || count > 256) std::abort();
  uint8_t all = 0;
  for (unsigned i = 0; i < count * 3; ++i) all |= rgb[i];
  if (all > 63) std::abort();  // components are 6-bit
  // Every image starts with the global table's load.
  if (rgb == kw::gif::GlobalPalette) RowsDrawn.assign(kw::gif::Image.height, false);
}

void Put(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  const kw::gif::ImageDescriptor& image = kw::gif::Image;
  if (!ModeSet || width == 0 || width != std::min<unsigned>(image.width, kw::gif::kLineBytes) ||
      left != image.left || top != image.top || row >= RowsDrawn.size() || RowsDrawn[row]) {
    std::abort();
  }
  RowsDrawn[row] = true;
  uint8_t sum = 0;
  for (unsigned i = 0; i < width; ++i) sum = static_cast<uint8_t>(sum + pixels[i]);
  Sink = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte chooses how much each read returns, so that refills land
  // everywhere; the rest is the file.
  if (size == 0) return 0;
  static const size_t kPieces[] = {65535, 1, 2, 3, 7, 64, 255, 256};
  Piece = kPieces[data[0] % 8];
  Data = data + 1;
  Size = size - 1;
  At = 0;
  ModeSet = false;
  // Buffers of exactly the work blocks' sizes, fresh each run.
  std::vector<uint8_t> read_buffer(65536), decode_area(40976);
  const kw::gif::GifHooks hooks = {ReadPieces, Place, EnterMode, Load, Put};
  kw::gif::ReadGif(hooks, read_buffer.data(), decode_area.data());
  return 0;
}
