// SPDX-License-Identifier: MIT
// The files a user named, made of each system's own steps
// (pc/posix/user_files.cpp, pc/windows/user_files.cpp): a file opened and
// read whole within a bound, and a file replaced.
#include "pc/user_files.h"

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// The replacement, the new file left open: its descriptor, or -1 with *error.
int Replace(const std::string& path, std::string_view bytes, std::string* error,
            std::string_view older_prefix) {
  FileTarget target;
  if (!FindFileTarget(path, &target, error)) return -1;
  const int dir = OpenFolderForSteps(target.folder);
  if (dir < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  // Stays -1 through both failing branches below, so the single return at the end serves success
  // and failure alike.
  int fd = -1;
  // ReplaceInFolder needs somewhere to report a refused rename; here that counts as any other
  // failure, with no attempt at RewriteInPlace.
  bool refused = false;
  // Asked first because a rename can depend on the folder's permissions rather than the file's,
  // and could then replace a read-only file.
  if (ReadOnlyFile(dir, target)) {
    *error = "read-only";
  } else if (!ReplaceInFolder(dir, target, bytes, &refused, &fd)) {
    *error = std::strerror(errno);
  } else {
    RemoveLeftovers(dir, target.name, older_prefix);
  }
  CloseFolder(dir);
  return fd;
}

}  // namespace

int OpenFileToRead(const std::string& path, std::string* error, bool* missing) {
  if (missing != nullptr) *missing = false;
  FileTarget target;
  if (!FindFileTarget(path, &target, error)) {
    // A path that runs through a plain file, such as notes.txt/a, counts as missing too; this
    // reads the errno left by FindFileTarget, so no call may come between.
    if (missing != nullptr) *missing = errno == ENOTDIR;
    return -1;
  }
  if (!target.exists) {
    if (missing != nullptr) *missing = true;
    *error = std::strerror(ENOENT);
    return -1;
  }
  return OpenTargetToRead(target, error);
}

size_t ReadFully(int fd, void* data, size_t count) {
  size_t got = 0;
  while (got < count) {
    const long n = ReadSome(fd, static_cast<char*>(data) + got, count - got);
    // An end and an error both stop the loop, so the caller learns of either only from a count
    // shorter than it asked for.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

size_t WriteFully(int fd, const void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    const long n = WriteSome(fd, static_cast<const char*>(data) + done, count - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool ReadUserFile(const std::string& path, size_t most, bool missing_is_empty, std::string* text,
                  std::string* error) {
  text->clear();
  bool missing = false;
  const int fd = OpenFileToRead(path, error, &missing);
  // When a missing file is accepted as empty, *error has still been filled in, so callers must go
  // by the result.
  if (fd < 0) return missing && missing_is_empty;
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const long got = ReadSome(fd, buffer, sizeof buffer);
    if (got < 0) {
      *error = std::strerror(errno);
      ok = false;
    }
    if (got <= 0) break;
    // Tested before appending, so text never grows past the bound: with most = 10, ten bytes pass
    // and an eleventh fails the read.
    if (text->size() + static_cast<size_t>(got) > most) {
      *error = "larger than " + std::to_string(most) + " bytes";
      ok = false;
      break;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
  CloseFile(fd);
  // Chunks read before a failure are dropped, so a caller never sees part of a file.
  if (!ok) text->clear();
  return ok;
}

int ReplaceFileKeepOpen(const std::string& path, std::string_view bytes, std::string* error) {
  return Replace(path, bytes, error, "");
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* error,
                 std::string_view older_prefix) {
  const int fd = Replace(path, bytes, error, older_prefix);
  if (fd < 0) return false;
  CloseFile(fd);
  return true;
}

}  // namespace pc
