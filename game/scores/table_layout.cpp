// SPDX-License-Identifier: MIT
// The geometry of one row of the high-score table, kept apart from the
// drawing so that each rule can be checked on its own.
#include "game/scores/table_layout.h"

#include "game/graphics/font.h"
#include "game/graphics/text.h"

namespace vorblix::scores {

int16_t ScoreX(std::string_view score_text) {
  return static_cast<int16_t>(kScoreRight - 7 * static_cast<int>(score_text.size()));
}

DotLeaders DotLeadersBetween(int16_t name_end, int16_t score_x) {
  int first = name_end + 5;
  const int last = score_x - 7;
  while (((first - 2) % 5 + 5) % 5 != 0) ++first;
  if (first > last) return {static_cast<int16_t>(first), 0};
  return {static_cast<int16_t>(first), static_cast<int16_t>((last - first) / 5 + 1)};
}

size_t FittingNameLength(std::string_view name, int16_t score_x) {
  // The pen moves as DrawText moves it.
  int pen = kNameX;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t ch = static_cast<uint8_t>(name[i]);
    const int next = pen + graphics::PenAdvance(ch, graphics::FindGlyph(ch));
    if (next < kNameX || next + 5 > score_x) return i;
    pen = next;
  }
  return name.size();
}

bool NameCharAllowed(char ch) {
  if (ch >= '0' && ch <= '9') return true;
  if (ch >= 'A' && ch <= 'Z') return true;
  switch (ch) {
    case ' ':
    case '\'':
    case ',':
    case '-':
    case '.':
    case '/':
    case ';':
    case '[':
    case ']':
      return true;
    default:
      return false;
  }
}

}  // namespace vorblix::scores
