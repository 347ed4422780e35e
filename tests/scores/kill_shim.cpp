// SPDX-License-Identifier: MIT
// Preloaded into the real game to stop it in the middle of its file work,
// the way a kill, a second Ctrl+C or a power cut would: it counts the calls
// of the file operations a save is made of and, at the chosen one, raises a
// signal before the call happens. It can also log every call, and play a
// file system that has no unnamed files.
//
//   KILL_SHIM_LOG=PATH     append "N name argument" for every call
//   KILL_SHIM_AT=N         at call N (from 1) raise the signal, then go on
//   KILL_SHIM_SIGNAL=S     that signal (default 9, SIGKILL)
//   KILL_SHIM_REPEAT=R     raised R times (default 1): 2 is a second SIGTERM
//   KILL_SHIM_NO_TMPFILE=1 an open with O_TMPFILE fails with EOPNOTSUPP
//   KILL_SHIM_NO_NEW_FILES=1 so does every open that would make a new file
//                          (O_TMPFILE, O_CREAT | O_EXCL): a folder that takes
//                          none, where a save rewrites the table in place
//   KILL_SHIM_NO_LOCKS=1   flock fails with ENOLCK: a file system without locks
//   KILL_SHIM_SPLIT=N      the system splits writes to files: a write of more
//                          than N bytes writes N, and the next one to the
//                          same descriptor is interrupted (EINTR) first
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_calls{0};

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Log(long n, const char* name, const char* argument) {
  const char* path = std::getenv("KILL_SHIM_LOG");
  if (path == nullptr) return;
  static auto real_open = Real<int (*)(const char*, int, ...)>("open");
  static auto real_write = Real<ssize_t (*)(int, const void*, size_t)>("write");
  const int fd = real_open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%ld %s %s\n", n, name, argument);
  if (length > 0) {
    real_write(fd, line, static_cast<size_t>(length) < sizeof line ? length : sizeof line - 1);
  }
  close(fd);
}

// Counts the call, logs it, and raises the signal when it is the chosen one.
void Step(const char* name, const char* argument) {
  const long n = ++g_calls;
  Log(n, name, argument);
  if (n != EnvNumber("KILL_SHIM_AT", 0)) return;
  const int signal_number = static_cast<int>(EnvNumber("KILL_SHIM_SIGNAL", SIGKILL));
  for (long i = EnvNumber("KILL_SHIM_REPEAT", 1); i > 0; --i) raise(signal_number);
}

void StepFd(const char* name, int fd, size_t count) {
  char argument[64];
  std::snprintf(argument, sizeof argument, "fd=%d count=%zu", fd, count);
  Step(name, argument);
}

bool RefuseTmpfile(int flags) {
  const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
  const bool fresh = unnamed || (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  const bool refused = (unnamed && std::getenv("KILL_SHIM_NO_TMPFILE") != nullptr) ||
                       (fresh && std::getenv("KILL_SHIM_NO_NEW_FILES") != nullptr);
  if (refused) errno = EOPNOTSUPP;
  return refused;
}

// The descriptor whose next write is interrupted (KILL_SHIM_SPLIT).
std::atomic<int> g_interrupt_next{-1};

// The count a split write passes on, or -1 for an interrupted one. Only
// files (not the standard descriptors, not the log) are split.
ssize_t SplitCount(int fd, size_t count) {
  const long most = EnvNumber("KILL_SHIM_SPLIT", 0);
  if (most <= 0 || fd <= 2) return static_cast<ssize_t>(count);
  if (g_interrupt_next.exchange(-1) == fd) {
    errno = EINTR;
    return -1;
  }
  if (count <= static_cast<size_t>(most)) return static_cast<ssize_t>(count);
  g_interrupt_next = fd;
  return most;
}

mode_t ModeArgument(int flags, va_list args) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

// Every open is an openat, from the current folder for a plain open.
int OpenStep(int dir, const char* path, int flags, mode_t mode) {
  Step((flags & O_TMPFILE) == O_TMPFILE ? "open-unnamed" : "open", path);
  if (RefuseTmpfile(flags)) return -1;
  static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  return real(dir, path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenStep(AT_FDCWD, path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = ModeArgument(flags, args);
  va_end(args);
  return OpenStep(dir, path, flags, mode);
}

// On a 64-bit system the large-file names are the same calls.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t write(int fd, const void* data, size_t count) {
  StepFd("write", fd, count);
  const ssize_t passed = SplitCount(fd, count);
  if (passed < 0) return -1;
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, data, static_cast<size_t>(passed));
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
  StepFd("write", fd, count);
  const ssize_t passed = SplitCount(fd, count);
  if (passed < 0) return -1;
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, data, static_cast<size_t>(passed), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset)
    __attribute__((alias("pwrite")));

int flock(int fd, int operation) {
  StepFd("flock", fd, static_cast<size_t>(operation));
  if (std::getenv("KILL_SHIM_NO_LOCKS") != nullptr) {
    errno = ENOLCK;
    return -1;
  }
  static auto real = Real<int (*)(int, int)>("flock");
  return real(fd, operation);
}

int fsync(int fd) {
  StepFd("fsync", fd, 0);
  static auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  StepFd("fsync", fd, 0);
  static auto real = Real<int (*)(int)>("fdatasync");
  return real(fd);
}

int ftruncate(int fd, off_t length) {
  StepFd("ftruncate", fd, static_cast<size_t>(length));
  static auto real = Real<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int fchmod(int fd, mode_t mode) {
  StepFd("fchmod", fd, mode);
  static auto real = Real<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  Step("linkat", to);
  static auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
  Step("rename", to);
  static auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  Step("rename", to);
  static auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  return real(from_dir, from, to_dir, to);
}

int unlink(const char* path) {
  Step("unlink", path);
  static auto real = Real<int (*)(const char*)>("unlink");
  return real(path);
}

int unlinkat(int dir, const char* path, int flags) {
  Step("unlink", path);
  static auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  return real(dir, path, flags);
}

}  // extern "C"
