// SPDX-License-Identifier: MIT
// The files at paths a user named, on a POSIX system, read and replaced
// under one link policy.
// A replacement is a new file beside the old one, named for its writer, made
// durable and renamed over the old one: a kill or a power cut at any instant
// leaves the old file or the new one, and at worst a name of the killed
// writer's own, which the next replacement removes.
#include "pc/user_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>

namespace pc {

namespace {

constexpr int kMaxLinks = 40;  // as many as the system follows in one path
constexpr time_t kLeftoverSeconds = 60;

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

// A new file's own name before it replaces the old one: hidden, beside it,
// naming the process and the host that wrote it (".VORBLIX.HIS.save-
// 4711@box"), so that a later replacement can tell when its writer is gone.
std::string WriterTag() {
  return std::to_string(getpid()) + "@" + HostTag();
}
std::string LeftoverPrefix(const std::string& name) {
  return "." + name + ".save-";
}
std::string TemporaryName(const std::string& name) {
  return LeftoverPrefix(name) + WriterTag();
}

bool WriterGone(std::string_view tag, const std::string& host) {
  const size_t at = tag.find('@');
  if (at == std::string_view::npos || tag.substr(at + 1) != host) return false;
  pid_t pid = 0;
  const char* end = tag.data() + at;
  const auto [stop, error] = std::from_chars(tag.data(), end, pid);
  if (error != std::errc() || stop != end || pid <= 0) return false;
  // Between two replacements this process holds no name: one with its
  // number is older.
  if (pid == getpid()) return true;
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// An older version's temporary name: the prefix and six characters. Of a
// visible name (mkstemp's "pchost.conf.XXXXXX") only letters and digits
// count, and six small letters alone are taken for a user's own name
// ("pchost.conf.backup"): a leftover has them once in hundreds.
bool OlderLeftover(std::string_view name, std::string_view prefix) {
  if (prefix.empty() || name.size() != prefix.size() + 6 ||
      name.substr(0, prefix.size()) != prefix) {
    return false;
  }
  if (prefix.front() == '.') return true;
  bool all_small = true;
  for (const char c : name.substr(prefix.size())) {
    const bool small = c >= 'a' && c <= 'z';
    if (!small && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
    all_small = all_small && small;
  }
  return !all_small;
}

// Gives the unnamed file fd a name in dir. /proc is the way open to every
// user; the descriptor alone serves where /proc is missing, for a process
// with the privilege it needs.
bool NameUnnamed(int fd, int dir, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
#ifdef AT_EMPTY_PATH
  if (errno != EEXIST && linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return true;
#endif
  return false;
}

// The new file with its bytes, durable, unnamed where the file system has
// unnamed files, else named `temp` from the start (*named). -1 with errno.
int WriteTemporary(int dir, const FileTarget& target, std::string_view bytes,
                   const std::string& temp, bool* named) {
  *named = false;
  int fd = -1;
#ifdef O_TMPFILE
  fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  if (fd < 0) {
    fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    *named = fd >= 0;
  }
  if (fd < 0) return -1;
  errno = EIO;
  const bool written = (!target.exists || fchmod(fd, target.mode) == 0) &&
                       WriteFully(fd, bytes.data(), bytes.size()) == bytes.size() && fsync(fd) == 0;
  if (written) return fd;
  const int reason = errno;
  close(fd);
  if (*named) unlinkat(dir, temp.c_str(), 0);
  *named = false;
  errno = reason;
  return -1;
}

int OpenFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

bool FindFileTarget(const std::string& start, FileTarget* target, std::string* error) {
  std::string path = start;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        *error = std::strerror(errno);
        return false;
      }
      target->exists = false;
      target->mode = 0;
    } else if (S_ISLNK(info.st_mode)) {
      if (info.st_uid != geteuid() && info.st_uid != 0) {
        *error = "a link of another user's";
        errno = EPERM;
        return false;
      }
      const std::string to = ReadLink(path);
      if (to.empty()) {
        *error = "a link that cannot be read";
        return false;
      }
      path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
      continue;
    } else if (S_ISREG(info.st_mode)) {
      target->exists = true;
      target->mode = info.st_mode & 07777;
    } else {
      *error = "not a regular file";
      errno = EINVAL;
      return false;
    }
    const size_t slash = path.rfind('/');
    target->folder = FolderOf(path);
    target->name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (target->name.empty()) *error = std::strerror(EISDIR);
    return !target->name.empty();
  }
  *error = std::strerror(ELOOP);
  return false;
}

int OpenTargetToRead(const FileTarget& target, std::string* error) {
  const int dir = OpenFolder(target.folder);
  if (dir < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  // The name may stand for something else by now: no link, no waiting, and
  // the same checks on what was opened.
  const int fd =
      openat(dir, target.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  const int reason = errno;
  close(dir);
  if (fd < 0) {
    *error = reason == ELOOP ? "a link that appeared while it was opened" : std::strerror(reason);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    *error = "not a regular file";
    return -1;
  }
  return fd;
}

long ReadSome(int fd, void* data, size_t count) {
  for (;;) {
    const ssize_t got = read(fd, data, count);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

long WriteSome(int fd, const void* data, size_t count) {
  for (;;) {
    const ssize_t went = write(fd, data, count);
    if (went >= 0 || errno != EINTR) return static_cast<long>(went);
  }
}

bool ReadOnlyFile(int dir, const FileTarget& target) {
  if (!target.exists) return false;
  // The user's word, even to root: a file without any write permission.
  if ((target.mode & 0222) == 0) return true;
  const int fd =
      openat(dir, target.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;
  close(fd);
  return false;
}

bool ReplaceInFolder(int dir, const FileTarget& target, std::string_view bytes, bool* refused,
                     int* fd_out) {
  *refused = false;
  const std::string temp = TemporaryName(target.name);
  bool named = false;
  const int fd = WriteTemporary(dir, target, bytes, temp, &named);
  if (fd < 0) return false;
  bool ready = named || NameUnnamed(fd, dir, temp);
  named = ready;
  // Nothing between naming and renaming: that is the one instant in which
  // a kill leaves the name behind.
  const bool replaced = ready && renameat(dir, temp.c_str(), dir, target.name.c_str()) == 0;
  const int reason = errno;
  if (replaced) {
    fsync(dir);  // the rename itself is on the disk
    if (fd_out != nullptr) {
      *fd_out = fd;
    } else {
      close(fd);
    }
    return true;
  }
  close(fd);
  if (named) unlinkat(dir, temp.c_str(), 0);
  *refused = ready;
  errno = reason;
  return false;
}

bool RewriteInPlace(int dir, const std::string& name, std::string_view bytes) {
  const int fd = openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  std::string old(bytes.size(), '\0');
  size_t old_got = 0;
  // A second name of the file could be anyone's: only a file of one name.
  bool saved = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
  if (saved) {
    old_got = ReadFully(fd, old.data(), old.size());
    const size_t done =
        lseek(fd, 0, SEEK_SET) == 0 ? WriteFully(fd, bytes.data(), bytes.size()) : 0;
    saved = done == bytes.size();
    if (saved) {
      saved = info.st_size <= static_cast<off_t>(bytes.size()) ||
              ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    } else if (done > 0 && lseek(fd, 0, SEEK_SET) == 0) {
      // Every byte that went in is put back, however the system splits the
      // writes; then the old length.
      const size_t back = done < old_got ? done : old_got;
      WriteFully(fd, old.data(), back);
      // The save has failed already: a length that cannot be put back is
      // only the same failure again.
      if (info.st_size < static_cast<off_t>(done) && ftruncate(fd, info.st_size) != 0) {
        saved = false;
      }
    }
    saved = fsync(fd) == 0 && saved;
  }
  close(fd);
  return saved;
}

void RemoveLeftovers(int dir, const std::string& table, std::string_view older_prefix) {
  const int list_fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (list_fd < 0) return;
  DIR* list = fdopendir(list_fd);
  if (list == nullptr) {
    close(list_fd);
    return;
  }
  const std::string prefix = LeftoverPrefix(table);
  const std::string host = HostTag();
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(list)) {
    const std::string_view name = entry->d_name;
    const bool ours = name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix;
    const bool older = OlderLeftover(name, older_prefix);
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

// Far beyond any other save's time; a bound, so that a process that holds
// the lock and hangs cannot hold up the game's ending.
constexpr int kLockWaitMs = 5000;
constexpr int kLockPollMs = 5;

namespace {

// Waits for the lock on fd: false where there is none to be had (a file
// system without locks) or it was not had in time.
bool WaitForLock(int fd) {
  for (int waited = 0; waited <= kLockWaitMs; waited += kLockPollMs) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    usleep(kLockPollMs * 1000);
  }
  return false;
}

}  // namespace

// The lock of two games on one table, for one save's read, merge and write:
// on the table itself, or on its folder while there is no table yet. A
// save renames a new file over the old one, so a lock taken on the old one
// after it was replaced locks nothing: the name is looked at again and the
// lock taken again. *table_fd holds the table open for reading when there is
// one; -1 when no lock could be had, and the save goes on without.
int LockForUpdate(int dir, FileTarget* target, int* table_fd) {
  *table_fd = -1;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = target->exists ? openat(dir, target->name.c_str(),
                                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                  : openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held, now;
    if (fstat(fd, &held) != 0 || (target->exists && !S_ISREG(held.st_mode)) || !WaitForLock(fd)) {
      close(fd);
      return -1;
    }
    const bool there = fstatat(dir, target->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && !S_ISREG(now.st_mode)) {
      close(fd);
      return -1;
    }
    if (target->exists ? there && now.st_dev == held.st_dev && now.st_ino == held.st_ino : !there) {
      if (target->exists) *table_fd = fd;
      return fd;
    }
    close(fd);
    target->exists = there;
    target->mode = there ? now.st_mode & 07777 : 0;
  }
  return -1;
}

void Unlock(int lock) {
  if (lock >= 0) close(lock);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* error,
                  bool* taken) {
  *taken = false;
  // Anything at the name takes it, a link of anyone's too.
  struct stat info;
  if (lstat(path.c_str(), &info) == 0) {
    *taken = true;
    *error = std::strerror(EEXIST);
    return false;
  }
  if (errno != ENOENT) {
    *error = std::strerror(errno);
    return false;
  }
  FileTarget target;
  target.folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  target.name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int dir = OpenFolder(target.folder);
  if (dir < 0) {
    *error = std::strerror(errno);
    return false;
  }
  const std::string temp = TemporaryName(target.name);
  bool named = false;
  const int fd = WriteTemporary(dir, target, bytes, temp, &named);
  bool written = false;
  if (fd >= 0) {
    // A link never replaces: the name is taken and written in one step.
    written = named ? linkat(dir, temp.c_str(), dir, target.name.c_str(), 0) == 0
                    : NameUnnamed(fd, dir, target.name);
    const int reason = errno;
    if (named) unlinkat(dir, temp.c_str(), 0);
    close(fd);
    if (written) fsync(dir);
    *taken = !written && reason == EEXIST;
    errno = reason;
  }
  if (!written) *error = std::strerror(errno);
  close(dir);
  return written;
}

int OpenFolderForSteps(const std::string& folder) {
  return OpenFolder(folder);
}

void CloseFolder(int dir) {
  if (dir >= 0) close(dir);
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

bool MayWriteBeside(const std::string& folder, const std::string& file) {
  if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  struct stat info;
  if (lstat(file.c_str(), &info) != 0) return errno == ENOENT;
  return access(file.c_str(), W_OK) == 0;
}

bool NothingAt(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

FolderProblem MakeOwnFolder(const std::string& folder, std::string* part, int* error) {
  // Mode 0700, as the XDG rules want the user's folders.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    *part = folder.substr(0, at);
    if (mkdir(part->c_str(), 0700) != 0 && errno != EEXIST) {
      *error = errno;
      return FolderProblem::kCannotMake;
    }
    if (at == std::string::npos) break;
  }
  struct stat link;
  struct stat info;
  if (lstat(folder.c_str(), &link) != 0 || stat(folder.c_str(), &info) != 0) {
    *error = errno;
    return FolderProblem::kCannotLook;
  }
  if (!S_ISDIR(info.st_mode)) return FolderProblem::kNotFolder;
  if (S_ISLNK(link.st_mode) && link.st_uid != geteuid() && link.st_uid != 0) {
    return FolderProblem::kOthersLink;
  }
  if (info.st_uid != geteuid()) return FolderProblem::kOthersFolder;
  return FolderProblem::kNone;
}

}  // namespace pc
