// SPDX-License-Identifier: MIT
// The high-score table's file: where it stands (beside the program, or in
// the player's data folder), and the table read from and written to it as
// twelve scrambled records of 85 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/scores/score_table.h"

namespace vorblix::scores {

inline constexpr int kEntryBytes = 85;
inline constexpr int kFileBytes = HighScoreCount * kEntryBytes;  // 1,020

// Sets core::ScoreFileName (and the table an earlier version may have left
// in the current folder) by ChooseScorePlace from pc::ProgramPath() and
// DataFolder().
void MakeScoreFileName();
// The name rule: everything after the last full stop of the program file's
// own name (after the last separator: "/", on Windows also "\\") replaced
// by HIS, the file name upper-cased; VORBLIX.HIS, without a folder, when
// that name holds no full stop.
std::string ScoreFileNameFor(std::string_view program_path);

// The player's data folder: $XDG_DATA_HOME/vorblix, or
// ~/.local/share/vorblix where XDG_DATA_HOME is unset, empty or relative;
// "" when neither it nor HOME is an absolute path. On Windows
// %APPDATA%\vorblix ("" without an absolute APPDATA).
std::string DataFolder();

struct ScorePlace {
  std::string path;  // where the table is read and saved
  // A table that earlier versions kept in the current folder (they put an
  // extensionless program's table there), read while path holds none.
  std::string earlier;
  bool in_data_folder = false;  // path is in data_folder, made at the save
};
// The table stands in the program's own folder under the name rule's name;
// where the player may not write that folder, or a table there, it stands
// in data_folder under the same name (beside the program all the same when
// data_folder is "").
ScorePlace ChooseScorePlace(std::string_view program_path, const std::string& data_folder);

// False (default table) when core::ScoreFileName cannot be opened for
// reading (a link of another user's is not followed, only a regular file is
// read); entries the file does not hold whole stay default. While it does
// not exist, the earlier version's table is read instead (read-only), said
// once on standard error.
bool LoadHighScores();
// Writes the table into a new file beside the old one, durably, and renames
// it over it, so that the old table stays whole until the new one is; where
// no new file can be written (a full disk, a folder that takes none) a
// writable file is rewritten in place. A link at the path is written
// through only when it is the player's own or root's. The data folder is
// made first (mode 0700) when the table stands there. Under a lock on the
// table, where the file system gives one: where another game has saved
// since this run read the file, this run's new entries join that game's
// table. True once the new table is stored; false where nothing could be
// written, with *why the reason.
bool SaveHighScores(std::string* why = nullptr);
void ScrambleName(uint8_t block[NameLength + 1]);
// The file's bytes without the file: the table as a save writes it (fresh
// filler from the game's generator), and the table a load makes of size
// bytes (the default table, then every entry the bytes hold whole).
void EncodeHighScores(uint8_t data[kFileBytes]);
void DecodeHighScores(const uint8_t* data, size_t size);

}  // namespace vorblix::scores
