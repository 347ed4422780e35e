// SPDX-License-Identifier: MIT
// Draws VORBLIX's application icon at build time: a few of the game's own
// bevelled blocks, as the well shows them, on a transparent square, written
// as an RGBA PNG of the size asked for, or as a Windows icon file holding
// one PNG picture for each size asked for (sizes up to 256 there).
// Usage: makeicon SIZE OUTPUT.png   (SIZE 16 to 512)
//        makeicon --ico OUTPUT.ico SIZE...
#include <png.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/graphics/block.h"

namespace {

using vorblix::graphics::BlockSprite;
using vorblix::graphics::kBlockHeight;
using vorblix::graphics::kBlockWidth;

constexpr int kMinSize = 16;
constexpr int kMaxSize = 512;

struct Rgb {
  uint8_t r, g, b;
};

// The picture's five shades (1 darkest, 5 the highlight) as a fraction of
// the block's colour, in 256ths; the highlight also mixes towards white.
constexpr std::array<int, 5> kShadeScale = {90, 140, 200, 240, 256};
constexpr int kHighlightWhite = 90;

// Three columns by three rows of the well: 0 empty, otherwise a colour.
// Three greens in the bottom row are about to vanish; the red one falls.
constexpr int kGridColumns = 3;
constexpr int kGridRows = 3;
constexpr std::array<int, kGridColumns* kGridRows> kLayout = {
    1, 0, 0,  //
    2, 3, 0,  //
    4, 4, 4,  //
};
constexpr std::array<Rgb, 5> kColours = {{
    {0, 0, 0},
    {230, 50, 40},
    {60, 110, 230},
    {240, 200, 40},
    {40, 190, 70},
}};

uint8_t Shade(uint8_t channel, int shade) {
  int value = channel * kShadeScale[static_cast<size_t>(shade - 1)] / 256;
  if (shade == 5) value += (255 - value) * kHighlightWhite / 256;
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}

// RGBA pixels, row by row. Each grid cell holds one block scaled to the
// cell, nearest picture pixel, so that small sizes keep the bevel's edges.
std::vector<uint8_t> DrawIcon(int size) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4, 0);
  const int cell_width = size / kGridColumns;
  const int cell_height = cell_width * kBlockHeight / kBlockWidth;
  const int left = (size - cell_width * kGridColumns) / 2;
  const int top = (size - cell_height * kGridRows) / 2;
  for (int row = 0; row < kGridRows; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const int colour = kLayout[static_cast<size_t>(row * kGridColumns + column)];
      if (colour == 0) continue;
      const Rgb base = kColours[static_cast<size_t>(colour)];
      for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
          const int sx = x * kBlockWidth / cell_width;
          const int sy = y * kBlockHeight / cell_height;
          const int shade = BlockSprite[static_cast<size_t>(sy * kBlockWidth + sx)];
          const size_t at = (static_cast<size_t>(top + row * cell_height + y) * size + left +
                             column * cell_width + x) *
                            4;
          pixels[at] = Shade(base.r, shade);
          pixels[at + 1] = Shade(base.g, shade);
          pixels[at + 2] = Shade(base.b, shade);
          pixels[at + 3] = 255;
        }
      }
    }
  }
  return pixels;
}

// libpng reports its errors by a long jump back here; nothing of the
// caller's lives in this frame, so nothing can be clobbered.
bool WriteRows(png_structp png, png_infop info, FILE* file, int size,
               const std::vector<uint8_t>& pixels) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  if (file != nullptr) png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * size * 4);
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePng(const std::string& path, int size, const std::vector<uint8_t>& pixels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = png != nullptr && info != nullptr && WriteRows(png, info, file, size, pixels);
  png_destroy_write_struct(&png, &info);
  written = std::fclose(file) == 0 && written;
  return written;
}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::string*>(png_get_io_ptr(png));
  bytes->append(reinterpret_cast<const char*>(data), length);
}
void FlushNothing(png_structp) {}

// One size's PNG file, in memory ("" where it cannot be made).
std::string PngBytes(int size) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool written = png != nullptr && info != nullptr;
  if (written) {
    png_set_write_fn(png, &bytes, AppendBytes, FlushNothing);
    written = WriteRows(png, info, nullptr, size, DrawIcon(size));
  }
  png_destroy_write_struct(&png, &info);
  return written ? bytes : "";
}

void PutLittle(std::string* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The icon file: its header, one 16-byte entry for each picture, then the
// pictures themselves, each a whole PNG file.
bool WriteIco(const std::string& path, const std::vector<int>& sizes) {
  std::string head, body;
  PutLittle(&head, 0, 2);  // reserved
  PutLittle(&head, 1, 2);  // an icon, not a cursor
  PutLittle(&head, static_cast<uint32_t>(sizes.size()), 2);
  const uint32_t first = static_cast<uint32_t>(6 + 16 * sizes.size());
  for (const int size : sizes) {
    const std::string png = PngBytes(size);
    if (png.empty()) return false;
    head.push_back(static_cast<char>(size >= 256 ? 0 : size));  // 0 means 256
    head.push_back(static_cast<char>(size >= 256 ? 0 : size));
    PutLittle(&head, 0, 2);   // no palette, reserved
    PutLittle(&head, 1, 2);   // planes
    PutLittle(&head, 32, 2);  // bits a pixel
    PutLittle(&head, static_cast<uint32_t>(png.size()), 4);
    PutLittle(&head, first + static_cast<uint32_t>(body.size()), 4);
    body += png;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
                 std::fwrite(body.data(), 1, body.size(), file) == body.size();
  written = std::fclose(file) == 0 && written;
  return written;
}

bool ParseSize(const char* text, int* size) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < kMinSize || value > kMaxSize) {
    return false;
  }
  *size = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--ico") == 0) {
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
      int size = 0;
      if (!ParseSize(argv[i], &size) || size > 256) {
        std::fprintf(stderr, "makeicon: %s: an icon file's sizes are %d to 256\n", argv[i],
                     kMinSize);
        return 2;
      }
      sizes.push_back(size);
    }
    if (!WriteIco(argv[2], sizes)) {
      std::fprintf(stderr, "makeicon: %s: cannot write the icon file\n", argv[2]);
      std::remove(argv[2]);
      return 1;
    }
    return 0;
  }
  int size = 0;
  if (argc != 3 || !ParseSize(argv[1], &size)) {
    std::fprintf(stderr,
                 "usage: makeicon SIZE OUTPUT.png   (SIZE %d to %d)\n"
                 "       makeicon --ico OUTPUT.ico SIZE...\n",
                 kMinSize, kMaxSize);
    return 2;
  }
  if (!WritePng(argv[2], size, DrawIcon(size))) {
    std::fprintf(stderr, "makeicon: %s: cannot write the picture\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
