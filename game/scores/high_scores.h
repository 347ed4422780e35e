// The twelve best scores with names: the table, its file beside the
// program, the name entry and the table screen after every game.
#pragma once

#include <cstdint>

#include "game/core/game_state.h"

namespace vorblix::scores {

inline constexpr int HighScoreCount = 12;
inline constexpr int NameLength = 80;
inline constexpr int kEntryBytes = 85;

// A short string: byte 0 is the length (0..80), bytes 1..80 the characters.
extern uint8_t HighNames[HighScoreCount][NameLength + 1];
extern int32_t HighScores[HighScoreCount];

void MakeScoreFileName();  // sets core::ScoreFileName
void ResetHighScores();
bool LoadHighScores();
bool SaveHighScores();
void ScrambleName(uint8_t block[NameLength + 1]);

// After every game: the name entry when the score qualifies, then the
// table; sets core::QuitRequested from the key pressed there.
void ShowHighScores(const core::GameState& state);

}  // namespace vorblix::scores
