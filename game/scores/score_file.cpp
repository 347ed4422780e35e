// SPDX-License-Identifier: MIT
// The high-score file beside the program, or in the player's data folder
// where the program's folder is not the player's to write: its place, and
// the 1,020 bytes of twelve 85-byte entries (a scrambled 81-byte name
// block, then the score, little-endian). A save replaces the whole file or
// leaves it as it was, whenever it is interrupted, and writes through no
// one else's link.
#include "game/scores/score_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_table.h"
#include "pc/dos.h"

namespace vorblix::scores {

namespace {

// Where MakeScoreFileName put the table (its path is core::ScoreFileName).
ScorePlace g_place;

constexpr int kMaxLinks = 40;  // as many as the system follows in one path
constexpr time_t kLeftoverSeconds = 60;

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

// Writes until count bytes or an error; returns how many went out.
size_t WriteCount(int fd, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, data + done, count - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool WriteFully(int fd, const uint8_t* data, size_t count) {
  return WriteCount(fd, data, count) == count;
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

// Where a save puts the table: the folder and the name in it, after the
// links at the score file's path, and the file found there.
struct Target {
  std::string folder;
  std::string name;
  bool exists = false;
  mode_t mode = 0;  // the permissions of the file it replaces
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ReadLink(const std::string& path) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

// Follows the links at path to the file they lead to, or to where a
// dangling one points. Only a link of the player's own (or of root's) is
// followed: anyone who may write a shared folder may plant one there, and
// the save must not replace whatever file of the player's it points at.
bool FindTarget(std::string path, Target* target) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return false;
      target->exists = false;
    } else if (S_ISLNK(info.st_mode)) {
      if (info.st_uid != geteuid() && info.st_uid != 0) return false;
      const std::string to = ReadLink(path);
      if (to.empty()) return false;
      path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
      continue;
    } else if (S_ISREG(info.st_mode)) {
      target->exists = true;
      target->mode = info.st_mode & 07777;
    } else {
      return false;
    }
    const size_t slash = path.rfind('/');
    target->folder = FolderOf(path);
    target->name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !target->name.empty();
  }
  return false;
}

// The host's name as it may stand in a file name.
std::string HostTag() {
  char host[65] = {};
  if (gethostname(host, sizeof host - 1) != 0) return "";
  std::string tag(host);
  for (char& c : tag) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '-' && c != '.') c = '_';
  }
  return tag;
}

// A new table's own name before it replaces the old one: hidden, beside the
// table, naming the process and the host that wrote it (".VORBLIX.HIS.save-
// 4711@box"), so that a later save can tell when its writer is gone.
std::string WriterTag() {
  return std::to_string(getpid()) + "@" + HostTag();
}
std::string LeftoverPrefix(const std::string& table) {
  return "." + table + ".save-";
}

bool WriterGone(std::string_view tag, const std::string& host) {
  const size_t at = tag.find('@');
  if (at == std::string_view::npos || tag.substr(at + 1) != host) return false;
  pid_t pid = 0;
  const char* end = tag.data() + at;
  const auto [stop, error] = std::from_chars(tag.data(), end, pid);
  if (error != std::errc() || stop != end || pid <= 0) return false;
  // This process has named nothing yet: a name with its number is older.
  if (pid == getpid()) return true;
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes what interrupted saves left in the folder: the player's own new
// tables that never got renamed, once their writer is gone or they are a
// minute old, and the temporary files of earlier versions of the game
// (".vorblix-save-" and six characters) once they are a minute old.
void RemoveLeftovers(int dir, const std::string& table) {
  const int list_fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* list = fdopendir(list_fd);
  if (list == nullptr) {
    close(list_fd);
    return;
  }
  const std::string prefix = LeftoverPrefix(table);
  const std::string_view old_prefix = ".vorblix-save-";
  const std::string host = HostTag();
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(list)) {
    const std::string_view name = entry->d_name;
    const bool ours = name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
    const bool older =
        name.size() == old_prefix.size() + 6 && name.substr(0, old_prefix.size()) == old_prefix;
    if (!ours && !older) continue;
    struct stat info;
    if (fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    const bool stale = now - info.st_mtime > kLeftoverSeconds ||
                       (ours && WriterGone(name.substr(prefix.size()), host));
    if (stale) unlinkat(dir, entry->d_name, 0);
  }
  closedir(list);
}

// Gives the unnamed file fd a name in dir. /proc is the way open to every
// user; the descriptor alone serves where /proc is missing, for a process
// with the privilege it needs.
bool NameUnnamed(int fd, int dir, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
         linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0;
}

// The new table in a file of its own, made durable, then renamed over the
// old one: a kill or a power cut at any instant leaves the old table or the
// new one. The file has no name until its bytes are on the disk (where the
// file system has unnamed files); else it is named for its writer from the
// start. False, with nothing left behind, where any step fails; *refused
// tells whether it was the rename (the table could be written elsewhere).
bool ReplaceTable(int dir, const Target& target, const uint8_t* data, bool* refused) {
  const std::string temp = LeftoverPrefix(target.name) + WriterTag();
  bool named = false;
  int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    named = fd >= 0;
  }
  if (fd < 0) return false;
  bool written = (!target.exists || fchmod(fd, target.mode) == 0) &&
                 WriteFully(fd, data, kFileBytes) && fsync(fd) == 0;
  if (written && !named) named = written = NameUnnamed(fd, dir, temp);
  // Nothing between naming and renaming: that is the one instant in which
  // a kill leaves the name behind.
  const bool replaced = written && renameat(dir, temp.c_str(), dir, target.name.c_str()) == 0;
  close(fd);
  if (replaced) {
    fsync(dir);  // the rename itself is on the disk
    return true;
  }
  if (named) unlinkat(dir, temp.c_str(), 0);
  *refused = written;
  return false;
}

// For a table that cannot be written beside the old one (a full disk, a
// quota, a folder that takes no new files): the old file rewritten where it
// is. Either all 1,020 bytes go in, or the bytes that went in are put back
// as they were, with the old length.
bool RewriteInPlace(int dir, const std::string& name, const uint8_t* data) {
  const int fd = openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  uint8_t old[kFileBytes];
  size_t old_got = 0;
  // A second name of the file could be anyone's: only a file of one name.
  bool saved = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
  if (saved) {
    old_got = ReadFully(fd, old, sizeof old);
    const size_t done = lseek(fd, 0, SEEK_SET) == 0 ? WriteCount(fd, data, kFileBytes) : 0;
    saved = done == kFileBytes;
    if (saved) {
      saved = info.st_size <= kFileBytes || ftruncate(fd, kFileBytes) == 0;
    } else if (done > 0 && lseek(fd, 0, SEEK_SET) == 0) {
      WriteCount(fd, old, done < old_got ? done : old_got);
      if (info.st_size < static_cast<off_t>(done)) ftruncate(fd, info.st_size);
    }
    saved = fsync(fd) == 0 && saved;
  }
  close(fd);
  return saved;
}

// A file that the player may not write is kept as it is, even where the
// folder would let a new one replace it.
bool MayWrite(int dir, const std::string& name) {
  const int fd = openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// A table the player may write where it stands, or a new one in the folder.
bool MayWriteBeside(const std::string& folder, const std::string& table) {
  if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct stat info;
  if (lstat(table.c_str(), &info) != 0) return errno == ENOENT;
  return access(table.c_str(), W_OK) == 0;
}

std::string SystemError(int error) {
  return error != 0 ? std::strerror(error) : "cannot be written";
}

// The data folder and every missing folder on its way, the player's alone
// (mode 0700, as the XDG rules want them). What stands there already must
// be a folder of the player's, reached through no one else's link: the
// table written into it is the player's.
bool MakeDataFolder(const std::string& folder, std::string* why) {
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = part + ": " + SystemError(errno);
      return false;
    }
    if (at == std::string::npos) break;
  }
  struct stat link;
  struct stat info;
  if (lstat(folder.c_str(), &link) != 0 || stat(folder.c_str(), &info) != 0) {
    *why = SystemError(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *why = folder + " is not a folder";
  } else if (S_ISLNK(link.st_mode) && link.st_uid != geteuid() && link.st_uid != 0) {
    *why = folder + " is another user's link";
  } else if (info.st_uid != geteuid()) {
    *why = folder + " is another user's folder";
  } else {
    return true;
  }
  return false;
}

// The table's bytes at path, opened with flags; false where it is no
// plain file or cannot be opened.
bool ReadTable(const std::string& path, int flags) {
  // A device at the path must not hold the start up, nor become the
  // terminal of the game.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

std::string Absolute(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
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
  // Only "/" separates: a backslash is an ordinary character of a name here.
  const size_t separator = program_path.rfind('/');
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
  // A relative path in XDG_DATA_HOME is to be ignored, as the XDG base
  // directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/vorblix";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/vorblix";
  return "";
}

ScorePlace ChooseScorePlace(std::string_view program_path, const std::string& data_folder) {
  ScorePlace place;
  std::string beside = ScoreFileNameFor(program_path);
  if (beside.find('/') == std::string::npos && program_path.find('/') != std::string_view::npos) {
    place.earlier = beside;
    beside = FolderOf(std::string(program_path)) + "/" + beside;
  }
  const size_t slash = beside.rfind('/');
  const std::string name = slash == std::string::npos ? beside : beside.substr(slash + 1);
  if (data_folder.empty() || MayWriteBeside(FolderOf(beside), beside)) {
    place.path = beside;
  } else {
    place.path = data_folder + "/" + name;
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
  struct stat info;
  const bool none = !g_place.earlier.empty() && g_place.path == core::ScoreFileName &&
                    lstat(core::ScoreFileName.c_str(), &info) != 0 && errno == ENOENT;
  if (none && ReadTable(g_place.earlier, O_RDONLY)) {
    std::fprintf(stderr, "vorblix: the high scores of %s are kept in %s from now on\n",
                 Absolute(g_place.earlier).c_str(), core::ScoreFileName.c_str());
    return true;
  }
  return ReadTable(core::ScoreFileName, O_RDWR);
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
  Target target;
  errno = 0;
  if (!FindTarget(core::ScoreFileName, &target)) {
    *why = errno != 0 ? SystemError(errno) : "a link of another user's, or no plain file";
    return false;
  }
  const int dir = open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    *why = target.folder + ": " + SystemError(errno);
    return false;
  }
  bool saved = false;
  errno = 0;
  if (!target.exists || MayWrite(dir, target.name)) {
    uint8_t data[kFileBytes];
    EncodeHighScores(data);
    bool refused = false;
    errno = 0;
    saved = ReplaceTable(dir, target, data, &refused) ||
            (!refused && target.exists && RewriteInPlace(dir, target.name, data));
    // A save that stores nothing changes nothing else either.
    if (saved) RemoveLeftovers(dir, target.name);
  }
  if (!saved) *why = SystemError(errno);
  close(dir);
  return saved;
}

}  // namespace vorblix::scores
