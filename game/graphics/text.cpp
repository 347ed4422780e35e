// SPDX-License-Identifier: MIT
// Shaded glyph drawing: every ink pixel gets a level from a diagonal
// gradient plus a jitter of two shared random draws, and normal text gets a
// dark rim from eight shifted copies before the bright body.
#include "game/graphics/text.h"

#include <algorithm>

#include "game/core/random.h"
#include "game/graphics/font.h"
#include "game/graphics/vga.h"

namespace vorblix::graphics {

int16_t TextColour = 16;

namespace {

constexpr int kShadeReach = 30;
constexpr int kMaxText = 255;  // strings are counted strings of at most 255 characters
constexpr uint8_t kBackspace = 8;

int16_t ShadeTable[2 * kShadeReach + 1][2 * kShadeReach + 1];  // [dx + 30][dy + 30]

int16_t Abs16(int v) {
  return static_cast<int16_t>(v < 0 ? -v : v);
}

}  // namespace

int16_t PenAdvance(uint8_t ch, const uint8_t* glyph) {
  if (glyph == nullptr) return 0;
  int16_t step = glyph[0];
  if (ch == kBackspace) step = static_cast<int16_t>(step - 10);
  if (ch == ' ') step = static_cast<int16_t>(step - 3);
  return step;
}

void BuildShadeTable() {
  for (int dx = -kShadeReach; dx <= kShadeReach; ++dx) {
    for (int dy = -kShadeReach; dy <= kShadeReach; ++dy) {
      ShadeTable[dx + kShadeReach][dy + kShadeReach] = static_cast<int16_t>(10 - Abs16(dx + dy));
    }
  }
}

void DrawGlyph(int16_t x, int16_t y, const uint8_t* glyph, int16_t shade) {
  if (glyph == nullptr) return;
  const int w = glyph[0];
  const int h = glyph[1];
  const uint8_t* pixels = glyph + 2;
  for (int r = 1; r <= h; ++r) {
    for (int c = 1; c <= w; ++c) {
      // Both draws happen for every cell, inked or not: text advances the
      // same sequence that deals the blocks.
      const int a = core::RandomBelow(3);
      const int b = core::RandomBelow(3);
      const int dx = std::clamp(c - w / 2, -kShadeReach, kShadeReach);
      const int dy = std::clamp(r - h / 2, -kShadeReach, kShadeReach);
      const int level =
          std::clamp(ShadeTable[dx + kShadeReach][dy + kShadeReach] + shade + b - a, 0, 15);
      if (pixels[(r - 1) * w + (c - 1)] != 0) {
        PutPixel(static_cast<int16_t>(x + c), static_cast<int16_t>(y + r),
                 static_cast<uint8_t>(TextColour + level));
      }
    }
  }
}

void DrawGlyphOutlined(int16_t x, int16_t y, const uint8_t* glyph) {
  for (int ox = -1; ox <= 1; ++ox) {
    for (int oy = -1; oy <= 1; ++oy) {
      if (ox == 0 && oy == 0) continue;
      DrawGlyph(static_cast<int16_t>(x + ox), static_cast<int16_t>(y + oy), glyph, -4);
    }
  }
  DrawGlyph(x, y, glyph, 7);
}

int16_t DrawText(int16_t x, int16_t y, std::string_view s) {
  int16_t pen = 0;
  for (const char c : s.substr(0, kMaxText)) {
    const auto ch = static_cast<uint8_t>(c);
    const uint8_t* glyph = FindGlyph(ch);
    if (ch != kBackspace) DrawGlyphOutlined(static_cast<int16_t>(x + pen), y, glyph);
    pen = static_cast<int16_t>(pen + PenAdvance(ch, glyph));
  }
  return static_cast<int16_t>(x + pen);
}

int16_t TextAdvance(std::string_view s) {
  int16_t pen = 0;
  for (const char c : s.substr(0, kMaxText)) {
    const auto ch = static_cast<uint8_t>(c);
    pen = static_cast<int16_t>(pen + PenAdvance(ch, FindGlyph(ch)));
  }
  return pen;
}

}  // namespace vorblix::graphics
