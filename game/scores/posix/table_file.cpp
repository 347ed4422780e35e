// SPDX-License-Identifier: MIT
// The table's file on a POSIX system: read without waiting on a device,
// saved through no one else's link into a new file renamed over the old
// one, with the leftovers of interrupted saves swept away.
#include "game/scores/table_file.h"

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

namespace vorblix::scores {

namespace {

constexpr int kMaxLinks = 40;  // as many as the system follows in one path
constexpr time_t kLeftoverSeconds = 60;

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

// Where a save puts the table: the folder and the name in it, after the
// links at the score file's path, and the file found there.
struct Target {
  std::string folder;
  std::string name;
  bool exists = false;
  mode_t mode = 0;  // the permissions of the file it replaces
};

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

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

}  // namespace

bool MayWriteBeside(const std::string& folder, const std::string& table) {
  if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct stat info;
  if (lstat(table.c_str(), &info) != 0) return errno == ENOENT;
  return access(table.c_str(), W_OK) == 0;
}

namespace {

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
bool ReadTable(const std::string& path, int flags, uint8_t* data, size_t* got) {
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
  *got = ReadFully(fd, data, kFileBytes);
  close(fd);
  return true;
}

}  // namespace

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

bool TableFileMissing(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool ReadTableFile(const std::string& path, bool writable, uint8_t data[kFileBytes], size_t* got) {
  return ReadTable(path, writable ? O_RDWR : O_RDONLY, data, got);
}

bool WriteTableFile(const std::string& path, bool make_folder, const uint8_t data[kFileBytes],
                    std::string* why) {
  if (make_folder && !MakeDataFolder(FolderOf(path), why)) {
    return false;
  }
  Target target;
  errno = 0;
  if (!FindTarget(path, &target)) {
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
