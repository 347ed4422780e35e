// SPDX-License-Identifier: MIT
// The paused picture: the palette at a third of its brightness, and the
// word in one colour index taken for it, the one the picture uses least
// (its own pixels take the nearest other colour), on a black plate.
#include "pc/window/pause_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "pc/window/text_picture.h"

namespace pc::window {
namespace {

constexpr char kWord[] = "PAUSED";
constexpr int kLetters = sizeof kWord - 1;

int Distance(const uint8_t* a, const uint8_t* b) {
  int sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// The index nearest in colour to `index` among the others.
uint8_t Nearest(const uint8_t* palette, int index) {
  int best = index == 0 ? 1 : 0;
  for (int i = 0; i < 256; ++i) {
    if (i != index && Distance(palette + i * 3, palette + index * 3) <
                          Distance(palette + best * 3, palette + index * 3)) {
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

detail::Picture DrawPausedPicture(const detail::Picture& picture, PausedPicture* out) {
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  out->pixels.assign(picture.pixels, picture.pixels + count);
  for (int i = 0; i < 256 * 3; ++i) out->palette[i] = static_cast<uint8_t>(picture.palette[i] / 3);
  size_t uses[256] = {};
  for (uint8_t pixel : out->pixels) ++uses[pixel];
  const int ink = static_cast<int>(std::min_element(std::begin(uses), std::end(uses)) - uses);
  if (uses[ink] > 0) {
    const uint8_t instead = Nearest(out->palette, ink);
    std::replace(out->pixels.begin(), out->pixels.end(), static_cast<uint8_t>(ink), instead);
  }
  uint8_t* ink_colour = out->palette + ink * 3;
  ink_colour[0] = ink_colour[1] = ink_colour[2] = 63;
  // The plate's black: the darkest dimmed colour.
  int plate = ink == 0 ? 1 : 0;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = out->palette + i * 3;
    const uint8_t* p = out->palette + plate * 3;
    if (i != ink && c[0] + c[1] + c[2] < p[0] + p[1] + p[2]) plate = i;
  }
  // Glyphs at twice their size on a 640-pixel picture, as large as on a
  // 320-pixel one once the window has stretched both.
  const int zoom = std::max(1, picture.width / 320);
  const int margin = 4 * zoom;
  const int width = kLetters * 8 * zoom + 2 * margin;
  const int height = 16 * zoom + 2 * margin;
  if (width <= picture.width && height <= picture.height) {
    const int left = (picture.width - width) / 2;
    const int top = (picture.height - height) / 2;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = out->pixels.data() + static_cast<size_t>(top + y) * picture.width + left;
      for (int x = 0; x < width; ++x) {
        const int gx = (x - margin) / zoom;
        const int gy = (y - margin) / zoom;
        bool lit = false;
        if (x >= margin && y >= margin && gx < kLetters * 8 && gy < 16) {
          lit = (Glyph(static_cast<uint8_t>(kWord[gx / 8]))[gy] & (0x80 >> (gx % 8))) != 0;
        }
        row[x] = static_cast<uint8_t>(lit ? ink : plate);
      }
    }
  }
  return {out->pixels.data(), picture.width, picture.height, out->palette};
}

}  // namespace pc::window
