// SPDX-License-Identifier: MIT
// Enlarges an indexed PNG snapshot by whole factors across and down, every
// pixel repeated as a block and the palette kept, for the screenshot that
// software centres show: the game's 320 x 200 picture five times across and
// six times down is 1600 x 1200, the 4:3 shape of the display it was made for.
// Usage: enlarge_snapshot INPUT.png ACROSS DOWN OUTPUT.png   (factors 1 to 8)
#include <png.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kMaxFactor = 8;
// Far above any snapshot (1024 x 768 x 8 x 8), far below what memory holds.
constexpr size_t kMaxPixels = size_t{64} << 20;

bool ParseFactor(const char* text, unsigned* factor) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 1 || value > kMaxFactor) return false;
  *factor = static_cast<unsigned>(value);
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "enlarge_snapshot: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned across = 0;
  unsigned down = 0;
  if (argc != 5 || !ParseFactor(argv[2], &across) || !ParseFactor(argv[3], &down)) {
    std::fprintf(stderr, "usage: enlarge_snapshot INPUT.png ACROSS DOWN OUTPUT.png   (1 to %ld)\n",
                 kMaxFactor);
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[4];

  png_image in = {};
  in.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&in, input.c_str()) == 0) {
    return Fail(input + ": " + in.message);
  }
  if ((in.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    png_image_free(&in);
    return Fail(input + ": not an indexed picture");
  }
  in.format = PNG_FORMAT_RGB_COLORMAP;
  const size_t width = in.width;
  const size_t height = in.height;
  if (width * across * height * down > kMaxPixels) {
    png_image_free(&in);
    return Fail(input + ": the enlarged picture would be too large");
  }
  std::vector<png_byte> pixels(width * height);
  std::vector<png_byte> colours(PNG_IMAGE_COLORMAP_SIZE(in));
  if (png_image_finish_read(&in, nullptr, pixels.data(), 0, colours.data()) == 0) {
    return Fail(input + ": " + in.message);
  }

  const size_t big_width = width * across;
  std::vector<png_byte> big(big_width * height * down);
  for (size_t y = 0; y < height * down; ++y) {
    for (size_t x = 0; x < big_width; ++x) {
      big[y * big_width + x] = pixels[(y / down) * width + x / across];
    }
  }
  png_image out = {};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(big_width);
  out.height = static_cast<png_uint_32>(height * down);
  out.format = PNG_FORMAT_RGB_COLORMAP;
  out.colormap_entries = in.colormap_entries;
  const bool written =
      png_image_write_to_file(&out, output.c_str(), 0, big.data(),
                              static_cast<png_int_32>(big_width), colours.data()) != 0;
  const std::string message = out.message;
  png_image_free(&out);
  if (!written) {
    std::remove(output.c_str());
    return Fail(output + ": " + message);
  }
  return 0;
}
