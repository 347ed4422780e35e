// SPDX-License-Identifier: MIT
// The high-score file beside the program, or in the player's data folder
// where the program's folder is not the player's to write: its place, and
// the 1,020 bytes of twelve 85-byte entries (a scrambled 81-byte name
// block, then the score, little-endian). A save replaces the whole file or
// leaves it as it was, whenever it is interrupted, and writes through no
// one else's link.
#include "game/scores/score_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_table.h"
#include "pc/dos.h"
#include "pc/platform.h"
#include "pc/user_files.h"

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

// The table as this run last read or wrote it: what the file holds unless
// another game has saved since.
struct StoredTable {
  uint8_t names[HighScoreCount][NameLength + 1];
  int32_t scores[HighScoreCount];
};
StoredTable g_stored;

StoredTable TableInMemory() {
  StoredTable table;
  std::memcpy(table.names, HighNames, sizeof table.names);
  std::memcpy(table.scores, HighScores, sizeof table.scores);
  return table;
}

void PutInMemory(const StoredTable& table) {
  std::memcpy(HighNames, table.names, sizeof table.names);
  std::memcpy(HighScores, table.scores, sizeof table.scores);
}

bool SameTable(const StoredTable& a, const StoredTable& b) {
  return std::memcmp(a.names, b.names, sizeof a.names) == 0 &&
         std::memcmp(a.scores, b.scores, sizeof a.scores) == 0;
}

// The table to write: the one in memory, or, where another game has saved
// since this run read the file, that game's table with this run's new
// entries inserted again.
void MergeWithStored(int table_fd) {
  if (table_fd < 0) return;
  uint8_t data[kFileBytes];
  const size_t got = pc::ReadFully(table_fd, data, sizeof data);
  const StoredTable mine = TableInMemory();
  DecodeHighScores(data, got);
  if (SameTable(TableInMemory(), g_stored)) {
    PutInMemory(mine);
  } else {
    InsertNewEntriesAgain();
  }
}

using pc::detail::LastPathSeparator;

// The folder of a path, without the separator after it ("/" for the root;
// "C:" for a drive's, which every caller follows with a separator).
std::string FolderOf(const std::string& path) {
  const size_t at = LastPathSeparator(path);
  if (at == std::string::npos) return ".";
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

std::string SystemError(int error) {
  return error != 0 ? std::strerror(error) : "cannot be written";
}

// The data folder and every missing folder on its way, the player's alone
// (mode 0700, as the XDG rules want them). What stands there already must
// be a folder of the player's, reached through no one else's link: the
// table written into it is the player's.
bool MakeDataFolder(const std::string& folder, std::string* why) {
  std::string part;
  int error = 0;
  switch (pc::MakeOwnFolder(folder, &part, &error)) {
    case pc::FolderProblem::kNone:
      return true;
    case pc::FolderProblem::kCannotMake:
      *why = pc::QuotedText(part) + ": " + SystemError(error);
      break;
    case pc::FolderProblem::kCannotLook:
      *why = SystemError(error);
      break;
    case pc::FolderProblem::kNotFolder:
      *why = pc::QuotedText(folder) + " is not a folder";
      break;
    case pc::FolderProblem::kOthersLink:
      *why = pc::QuotedText(folder) + " is another user's link";
      break;
    case pc::FolderProblem::kOthersFolder:
      *why = pc::QuotedText(folder) + " is another user's folder";
      break;
  }
  return false;
}

// The table's bytes at path, read-only through the links a save would
// write through, and from a regular file alone (a pipe or a device must not
// hold the start up); false where there is none to read.
bool ReadTable(const std::string& path) {
  std::string error;
  const int fd = pc::OpenFileToRead(path, &error);
  if (fd < 0) return false;
  uint8_t data[kFileBytes];
  const size_t got = pc::ReadFully(fd, data, sizeof data);
  pc::CloseFile(fd);
  DecodeHighScores(data, got);
  return true;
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
  // The system's separators only: on a POSIX system a backslash is an
  // ordinary character of a name, on Windows it separates as "/" does.
  const size_t separator = LastPathSeparator(program_path);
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
  const size_t program_separator = LastPathSeparator(program_path);
  if (LastPathSeparator(beside) == std::string::npos &&
      program_separator != std::string_view::npos) {
    place.earlier = beside;
    // The program's own separator, so that its path reads as one.
    beside = FolderOf(std::string(program_path)) + program_path[program_separator] + beside;
  }
  const size_t separator = LastPathSeparator(beside);
  const std::string name = separator == std::string::npos ? beside : beside.substr(separator + 1);
  if (data_folder.empty() || pc::MayWriteBeside(FolderOf(beside), beside)) {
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
  ForgetNewEntries();
  const bool none = !g_place.earlier.empty() && g_place.path == core::ScoreFileName &&
                    pc::NothingAt(core::ScoreFileName);
  if (none && ReadTable(g_place.earlier)) {
    std::fprintf(stderr, "vorblix: the high scores of %s are kept in %s from now on\n",
                 pc::QuotedText(pc::AbsolutePath(g_place.earlier)).c_str(),
                 pc::QuotedText(core::ScoreFileName).c_str());
    g_stored = TableInMemory();
    return true;
  }
  const bool read = ReadTable(core::ScoreFileName);
  g_stored = TableInMemory();
  return read;
}

bool SaveHighScores(std::string* why) {
  std::string reason;
  if (why == nullptr) why = &reason;
  *why = "";
  if (core::ScoreFileName.empty()) {
    *why = "no file name";
    return false;
  }
  if (g_place.in_data_folder && g_place.path == core::ScoreFileName &&
      !MakeDataFolder(FolderOf(core::ScoreFileName), why)) {
    return false;
  }
  pc::FileTarget target;
  if (!pc::FindFileTarget(core::ScoreFileName, &target, why)) return false;
  const int dir = pc::OpenFolderForSteps(target.folder);
  if (dir < 0) {
    *why = pc::QuotedText(target.folder) + ": " + SystemError(errno);
    return false;
  }
  int table_fd = -1;
  const int lock = pc::LockForUpdate(dir, &target, &table_fd);
  bool saved = false;
  errno = 0;
  if (pc::ReadOnlyFile(dir, target)) {
    *why = "read-only";
  } else {
    MergeWithStored(table_fd);
    uint8_t data[kFileBytes];
    EncodeHighScores(data);
    const std::string_view bytes(reinterpret_cast<const char*>(data), sizeof data);
    bool refused = false;
    errno = 0;
    saved = pc::ReplaceInFolder(dir, target, bytes, &refused) ||
            (!refused && target.exists && pc::RewriteInPlace(dir, target.name, bytes));
    if (!saved) *why = SystemError(errno);
    // A save that stores nothing changes nothing else either.
    if (saved) {
      pc::RemoveLeftovers(dir, target.name, ".vorblix-save-");
      g_stored = TableInMemory();
      ForgetNewEntries();
    }
  }
  pc::Unlock(lock);  // the lock goes with it
  pc::CloseFolder(dir);
  return saved;
}

}  // namespace vorblix::scores
