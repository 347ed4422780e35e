// The high-score file beside the program: its name, and the 1,020 bytes of
// twelve 85-byte entries (a scrambled 81-byte name block, then the score,
// little-endian). A save replaces the whole file or leaves it as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/high_scores.h"
#include "pc/dos.h"

namespace vorblix::scores {

namespace {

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

// Reads until count bytes or the end of the file; returns what it got.
size_t ReadFully(int fd, uint8_t* data, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, data + got, count - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

bool WriteFully(int fd, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, data + done, count - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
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

// Where the table goes and with which permissions: the file a link points
// at, or the new file. False where creating or truncating it would fail.
bool PrepareTarget(const std::string& name, std::string* target, mode_t* mode, bool* exists) {
  struct stat info;
  *exists = false;
  if (stat(name.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    const mode_t mask = umask(0);
    umask(mask);
    *target = name;
    *mode = 0666 & ~mask;
    return true;
  }
  if (!S_ISREG(info.st_mode)) return false;
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved) == nullptr) return false;
  const int probe = open(resolved, O_WRONLY);
  if (probe < 0) return false;
  close(probe);
  *target = resolved;
  *mode = info.st_mode & 07777;
  *exists = true;
  return true;
}

bool OverwriteInPlace(const std::string& target) {
  const int fd = open(target.c_str(), O_WRONLY);
  if (fd < 0) return false;
  uint8_t data[kFileBytes];
  EncodeHighScores(data);
  bool written = WriteFully(fd, data, sizeof data) && ftruncate(fd, kFileBytes) == 0;
  written = (close(fd) == 0) && written;
  return written;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
  // Both separators count, so that a DOS path reads as it would on DOS.
  const size_t separator = program_path.find_last_of("/\\");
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

void MakeScoreFileName() {
  core::ScoreFileName = ScoreFileNameFor(pc::ProgramPath());
}

bool LoadHighScores() {
  ResetHighScores();
  const int fd = open(core::ScoreFileName.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct stat info;
  // Only a plain file: a pipe or a device could block the read forever.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return false;
  }
  uint8_t data[kFileBytes];
  const size_t got = ReadFully(fd, data, sizeof data);
  close(fd);
  DecodeHighScores(data, got);
  return true;
}

bool SaveHighScores() {
  std::string target;
  mode_t mode = 0;
  bool exists = false;
  if (core::ScoreFileName.empty() || !PrepareTarget(core::ScoreFileName, &target, &mode, &exists)) {
    return false;
  }
  std::string temp = FolderOf(target) + "/.vorblix-save-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    // A folder that takes no new files around a file that may be written
    // (a shared score file): rewrite that file where it is.
    return exists && OverwriteInPlace(target);
  }
  uint8_t data[kFileBytes];
  EncodeHighScores(data);
  bool written = fchmod(fd, mode) == 0 && WriteFully(fd, data, sizeof data) && fsync(fd) == 0;
  written = (close(fd) == 0) && written;
  if (!written || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vorblix::scores
