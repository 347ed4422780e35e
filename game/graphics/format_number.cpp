// SPDX-License-Identifier: MIT
// Fixed-width decimal text for the score panel and the high-score table,
// with optional thousands separators that keep the field width.
#include "game/graphics/format_number.h"

#include <cstdio>

namespace vorblix::graphics {

std::string FormatNumber(int32_t value, uint8_t width, char pad, bool group) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(value));
  std::string s = digits;
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  for (char& c : s) {
    if (c == ' ') c = pad;
  }
  if (!group) return s;

  // Take the field's characters from the right, putting a separator in front
  // after every third one: a space between two groups of padding, a comma
  // elsewhere. The field then keeps only its last width characters.
  std::string r;
  for (int i = 1; i <= width; ++i) {
    r.insert(r.begin(), s[width - i]);
    if (i % 3 == 0 && i < width) r.insert(r.begin(), s[width - i - 1] == pad ? ' ' : ',');
  }
  return r.substr(r.size() - width);
}

}  // namespace vorblix::graphics
