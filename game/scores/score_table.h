// SPDX-License-Identifier: MIT
// The twelve best scores with their names, best first: the table in memory,
// its default contents, the rule by which a new score finds its place, and
// the entries this run has added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorblix::scores {

inline constexpr int HighScoreCount = 12;
inline constexpr int NameLength = 80;

// A short string: byte 0 is the length (0..80), bytes 1..80 the characters.
extern uint8_t HighNames[HighScoreCount][NameLength + 1];
extern int32_t HighScores[HighScoreCount];

void ResetHighScores();
// The name of entry i as text.
std::string_view HighName(int i);
// Better than the last entry; an equal score does not enter.
bool ScoreQualifies(int32_t score);
// Makes room below every entry at least as good, stores the name (cut to 80
// characters) and the score there, and returns that position (0..11).
int16_t InsertHighScore(std::string_view name, int32_t score);

// The entries InsertHighScore made since the last ForgetNewEntries, each
// inserted again, in the order they came, into the table now in memory
// (another game's, read from the file), where it still qualifies.
void InsertNewEntriesAgain();
void ForgetNewEntries();

}  // namespace vorblix::scores
