// The twelve best scores with names: the table, its file beside the
// program, the name entry and the table screen after every game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/core/game_state.h"

namespace vorblix::scores {

inline constexpr int HighScoreCount = 12;
inline constexpr int NameLength = 80;
inline constexpr int kEntryBytes = 85;
inline constexpr int kFileBytes = HighScoreCount * kEntryBytes;  // 1,020

// A short string: byte 0 is the length (0..80), bytes 1..80 the characters.
extern uint8_t HighNames[HighScoreCount][NameLength + 1];
extern int32_t HighScores[HighScoreCount];

void MakeScoreFileName();  // sets core::ScoreFileName from pc::ProgramPath()
// The rule itself: everything after the last full stop of the program
// file's own name (after the last "/" or "\") replaced by HIS, the file
// name upper-cased; VORBLIX.HIS in the current folder when that name holds
// no full stop.
std::string ScoreFileNameFor(std::string_view program_path);

void ResetHighScores();
// False (default table) when core::ScoreFileName cannot be opened for
// reading and writing; entries the file does not hold whole stay default.
bool LoadHighScores();
// Writes the table into a new file beside the old one, durably, and renames
// it over it, so that the old table stays whole until the new one is; where
// no new file can be written (a full disk, a folder that takes none) a
// writable file is rewritten in place. A link at the path is written
// through only when it is the player's own or root's. True once the new
// table is stored; false, silently, where nothing could be written.
bool SaveHighScores();
void ScrambleName(uint8_t block[NameLength + 1]);
// The file's bytes without the file: the table as a save writes it (fresh
// filler from the game's generator), and the table a load makes of size
// bytes (the default table, then every entry the bytes hold whole).
void EncodeHighScores(uint8_t data[kFileBytes]);
void DecodeHighScores(const uint8_t* data, size_t size);

// The name of entry i as text.
std::string_view HighName(int i);
// Better than the last entry; an equal score does not enter.
bool ScoreQualifies(int32_t score);
// Makes room below every entry at least as good, stores the name (cut to 80
// characters) and the score there, and returns that position (0..11).
int16_t InsertHighScore(std::string_view name, int32_t score);

// After every game: the name entry when the score qualifies, then the
// table; sets core::QuitRequested from the key pressed there.
void ShowHighScores(const core::GameState& state);

}  // namespace vorblix::scores
