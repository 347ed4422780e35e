// SPDX-License-Identifier: MIT
// Where the pieces of a high-score table row go: the score right-aligned,
// the dot leaders between name and score, and how much of a name fits.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorblix::scores {

inline constexpr int16_t kNameX = 24;
inline constexpr int16_t kScoreRight = 295;  // the pen after the last digit

// 7 pixels a character, a digit's width; the minus sign is narrower, so a
// negative score ends 2 pixels short of the others.
int16_t ScoreX(std::string_view score_text);

// Dots at first, first + 5, ... (count of them): every x from name_end + 5
// to score_x - 7 for which x - 2 is a multiple of 5.
struct DotLeaders {
  int16_t first;
  int16_t count;
};
DotLeaders DotLeadersBetween(int16_t name_end, int16_t score_x);

// How many leading characters of name to draw from kNameX: as many as keep
// the pen from moving left of kNameX (a backspace can pull it back) and keep
// the name's end at least 5 pixels (the leaders' gap) before score_x. Needs
// the font to be selected.
size_t FittingNameLength(std::string_view name, int16_t score_x);

// The characters a typed name may hold.
bool NameCharAllowed(char ch);

}  // namespace vorblix::scores
