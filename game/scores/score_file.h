// SPDX-License-Identifier: MIT
// The high-score table's file beside the program: its name, and the table
// read from and written to it as twelve scrambled records of 85 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/scores/score_table.h"

namespace vorblix::scores {

inline constexpr int kEntryBytes = 85;
inline constexpr int kFileBytes = HighScoreCount * kEntryBytes;  // 1,020

void MakeScoreFileName();  // sets core::ScoreFileName from pc::ProgramPath()
// The rule itself: everything after the last full stop of the program
// file's own name (after the last "/" or "\") replaced by HIS, the file
// name upper-cased; VORBLIX.HIS in the current folder when that name holds
// no full stop.
std::string ScoreFileNameFor(std::string_view program_path);

// False (default table) when core::ScoreFileName cannot be opened for
// reading (a link of another user's is not followed, only a regular file is
// read); entries the file does not hold whole stay default.
bool LoadHighScores();
// Writes the table into a new file beside the old one, durably, and renames
// it over it, so that the old table stays whole until the new one is; where
// no new file can be written (a full disk, a folder that takes none) a
// writable file is rewritten in place. A link at the path is written
// through only when it is the player's own or root's. Under a lock on the
// table, where the file system gives one: where another game has saved
// since this run read the file, this run's new entries join that game's
// table. True once the new table is stored; false, silently, where nothing
// could be written.
bool SaveHighScores();
void ScrambleName(uint8_t block[NameLength + 1]);
// The file's bytes without the file: the table as a save writes it (fresh
// filler from the game's generator), and the table a load makes of size
// bytes (the default table, then every entry the bytes hold whole).
void EncodeHighScores(uint8_t data[kFileBytes]);
void DecodeHighScores(const uint8_t* data, size_t size);

}  // namespace vorblix::scores
