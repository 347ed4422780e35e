// SPDX-License-Identifier: MIT
// The high-score file beside the program, or in the player's data folder
// where the program's folder is not the player's to write: its place, and
// the 1,020 bytes of twelve 85-byte entries (a scrambled 81-byte name
// block, then the score, little-endian). A save replaces the whole file or
// leaves it as it was, whenever it is interrupted, and writes through no
// one else's link.
#include "game/scores/score_file.h"

#include <cstdio>
#include <cstring>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_table.h"
#include "game/scores/table_file.h"
#include "pc/dos.h"
#include "pc/platform.h"

namespace vorblix::scores {

namespace {

// Where MakeScoreFileName put the table (its path is core::ScoreFileName).
ScorePlace g_place;

// Exclusive-or with a fixed sequence, so that one operation both scrambles
// and unscrambles; no byte of it is 0, so no position is stored in clear.
constexpr uint8_t kNameMask[NameLength + 1] = {
    0x39, 0x15, 0x4C, 0xDF, 0x43, 0x6D, 0xE9, 0xFC, 0x7C, 0xF8, 0xAB, 0x95, 0x9B, 0xFE,
    0xAB, 0x89, 0x33, 0xD5, 0x5E, 0xCC, 0xF3, 0x46, 0x06, 0x3E, 0xE1, 0xC8, 0x04, 0xAC,
    0x73, 0x20, 0x1E, 0xF5, 0xDF, 0x20, 0xE8, 0xFC, 0x4A, 0x76, 0x5E, 0x05, 0x2A, 0x0F,
    0x95, 0xA0, 0x4C, 0x5F, 0x39, 0x76, 0x0F, 0x7B, 0x56, 0x74, 0xCB, 0xBD, 0x8A, 0xE6,
    0x89, 0xA8, 0x98, 0x8C, 0xB3, 0xDB, 0xD1, 0xA5, 0xF6, 0x41, 0x04, 0x76, 0x41, 0x72,
    0x77, 0x16, 0x42, 0x25, 0x22, 0x5A, 0xB3, 0xD2, 0x45, 0x75, 0x72,
};

char UpperCase(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void EncodeEntry(int i, uint8_t* out) {
  uint8_t block[NameLength + 1];
  std::memcpy(block, HighNames[i], sizeof block);
  const int length = block[0] > NameLength ? NameLength : block[0];
  // The filler draws from the game's generator in this order, byte after
  // byte and entry after entry.
  for (int j = length + 1; j <= NameLength; ++j) {
    block[j] = static_cast<uint8_t>(core::RandomBelow(static_cast<uint16_t>(81 - j)));
  }
  ScrambleName(block);
  std::memcpy(out, block, sizeof block);
  const uint32_t score = static_cast<uint32_t>(HighScores[i]);
  for (int k = 0; k < 4; ++k) out[NameLength + 1 + k] = static_cast<uint8_t>(score >> (8 * k));
}

void DecodeEntry(int i, const uint8_t* in) {
  uint8_t block[NameLength + 1];
  std::memcpy(block, in, sizeof block);
  ScrambleName(block);
  // A length above 80 cannot be held; the bytes after the name are filler
  // and are dropped, so that every copy of the same table loads the same.
  if (block[0] > NameLength) block[0] = NameLength;
  std::memset(block + 1 + block[0], 0, NameLength - block[0]);
  std::memcpy(HighNames[i], block, sizeof block);
  uint32_t score = 0;
  for (int k = 0; k < 4; ++k) score |= static_cast<uint32_t>(in[NameLength + 1 + k]) << (8 * k);
  HighScores[i] = static_cast<int32_t>(score);
}

}  // namespace

void EncodeHighScores(uint8_t data[kFileBytes]) {
  for (int i = 0; i < HighScoreCount; ++i) EncodeEntry(i, data + i * kEntryBytes);
}

void DecodeHighScores(const uint8_t* data, size_t size) {
  ResetHighScores();
  for (int i = 0; i < HighScoreCount && static_cast<size_t>(i + 1) * kEntryBytes <= size; ++i) {
    DecodeEntry(i, data + i * kEntryBytes);
  }
}

void ScrambleName(uint8_t block[NameLength + 1]) {
  for (int p = 0; p <= NameLength; ++p) block[p] ^= kNameMask[p];
}

std::string ScoreFileNameFor(std::string_view program_path) {
  // Only the program file's own name is searched for the full stop: a full
  // stop in a folder's name (~/.local/bin/vorblix) is not an extension.
  // Only "/" separates on a POSIX system, where a backslash is an ordinary
  // character of a name; on Windows both do.
  const size_t separator = pc::detail::LastPathSeparator(program_path);
  const size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  const size_t stop = program_path.rfind('.');
  if (stop == std::string_view::npos || stop < name_start) return "VORBLIX.HIS";
  std::string name(program_path.substr(0, stop + 1));
  name += "HIS";
  // Only the file name is upper-cased: on a case-sensitive file system an
  // upper-cased folder would be another, usually missing, folder.
  for (size_t i = name_start; i < name.size(); ++i) name[i] = UpperCase(name[i]);
  return name;
}

std::string DataFolder() {
  return pc::detail::UserDataFolder();
}

ScorePlace ChooseScorePlace(std::string_view program_path, const std::string& data_folder) {
  ScorePlace place;
  std::string beside = ScoreFileNameFor(program_path);
  if (pc::detail::LastPathSeparator(beside) == std::string::npos &&
      pc::detail::LastPathSeparator(program_path) != std::string_view::npos) {
    place.earlier = beside;
    beside = pc::detail::InFolder(FolderOf(std::string(program_path)), beside);
  }
  const size_t slash = pc::detail::LastPathSeparator(beside);
  const std::string name = slash == std::string::npos ? beside : beside.substr(slash + 1);
  if (data_folder.empty() || MayWriteBeside(FolderOf(beside), beside)) {
    place.path = beside;
  } else {
    place.path = pc::detail::InFolder(data_folder, name);
    place.in_data_folder = true;
  }
  return place;
}

void MakeScoreFileName() {
  g_place = ChooseScorePlace(pc::ProgramPath(), DataFolder());
  core::ScoreFileName = g_place.path;
}

bool LoadHighScores() {
  ResetHighScores();
  const bool none = !g_place.earlier.empty() && g_place.path == core::ScoreFileName &&
                    TableFileMissing(core::ScoreFileName);
  uint8_t data[kFileBytes];
  size_t got = 0;
  if (none && ReadTableFile(g_place.earlier, false, data, &got)) {
    DecodeHighScores(data, got);
    std::fprintf(stderr, "vorblix: the high scores of %s are kept in %s from now on\n",
                 AbsolutePath(g_place.earlier).c_str(), core::ScoreFileName.c_str());
    return true;
  }
  if (!ReadTableFile(core::ScoreFileName, true, data, &got)) return false;
  DecodeHighScores(data, got);
  return true;
}

bool SaveHighScores(std::string* why) {
  std::string reason;
  if (why == nullptr) why = &reason;
  *why = "";
  if (core::ScoreFileName.empty()) {
    *why = "no file name";
    return false;
  }
  uint8_t data[kFileBytes];
  EncodeHighScores(data);
  const bool new_folder = g_place.in_data_folder && g_place.path == core::ScoreFileName;
  return WriteTableFile(core::ScoreFileName, new_folder, data, why);
}

}  // namespace vorblix::scores
