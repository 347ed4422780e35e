// SPDX-License-Identifier: MIT
// The files at paths a user named, on Windows. Only an administrator makes
// links there, so no link policy is needed: a path is taken as it stands.
// A replacement is NAME.new-PID beside the old file, flushed, then moved
// over it by the system's replace, which writes through; the leftovers of
// writers that are gone are removed by the next replacement. A "folder"
// handed to the steps is a number for a folder's path kept here, as the
// system has no descriptor for a folder that the C library can use.
#include "pc/user_files.h"

// windows.h first: the other system headers need its types.
#include <windows.h>
// windows.h names the system's own ReplaceFileW so; the layer's is meant.
#undef ReplaceFile

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/windows/system_text.h"

namespace pc {

using detail::Narrow;
using detail::Widen;
using detail::WriteWhole;

namespace {

size_t LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string FolderOf(const std::string& path) {
  const size_t at = LastSeparator(path);
  if (at == std::string::npos) return ".";
  return at == 0 ? path.substr(0, 1) : path.substr(0, at);
}

std::string NameOf(const std::string& path) {
  const size_t at = LastSeparator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string InFolderNarrow(const std::string& folder, const std::string& name) {
  return folder + "\\" + name;
}

std::wstring InFolder(const std::string& folder, const std::string& name) {
  return Widen(folder + "\\" + name);
}

// The folders the steps were handed, by number.
std::vector<std::string>& Folders() {
  static std::vector<std::string> folders;
  return folders;
}

const std::string& FolderPath(int dir) {
  static const std::string none;
  if (dir < 0 || static_cast<size_t>(dir) >= Folders().size()) return none;
  return Folders()[static_cast<size_t>(dir)];
}

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

std::string LeftoverPrefix(const std::string& name) {
  return name + ".new-";
}

// The new file, NAME.new-PID, with its bytes on the disk; the handle, kept
// open for the caller, or INVALID_HANDLE_VALUE with errno.
HANDLE WriteTemporary(const std::wstring& temp, std::string_view bytes) {
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return file;
  }
  if (WriteWhole(file, bytes) && FlushFileBuffers(file)) return file;
  errno = ErrnoOf(GetLastError());
  CloseHandle(file);
  DeleteFileW(temp.c_str());
  return INVALID_HANDLE_VALUE;
}

int Descriptor(HANDLE file) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

int OpenFolder(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = attributes == INVALID_FILE_ATTRIBUTES ? ENOENT : ENOTDIR;
    return -1;
  }
  Folders().push_back(folder);
  return static_cast<int>(Folders().size() - 1);
}

}  // namespace

bool FindFileTarget(const std::string& path, FileTarget* target, std::string* error) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    *error = "not a name in UTF-8";
    errno = EINVAL;
    return false;
  }
  target->folder = FolderOf(path);
  target->name = NameOf(path);
  if (target->name.empty()) {
    *error = std::strerror(EISDIR);
    return false;
  }
  WIN32_FILE_ATTRIBUTE_DATA info;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info)) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      errno = ErrnoOf(code);
      *error = code == ERROR_PATH_NOT_FOUND ? std::strerror(ENOENT) : std::strerror(errno);
      if (code == ERROR_PATH_NOT_FOUND) errno = ENOTDIR;
      return false;
    }
    target->exists = false;
    target->mode = 0;
    return true;
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    *error = "not a regular file";
    errno = EINVAL;
    return false;
  }
  target->exists = true;
  target->mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  return true;
}

int OpenTargetToRead(const FileTarget& target, std::string* error) {
  // The name of a device (CON, NUL, COM1) opens the device: only a file on
  // a disk is read.
  HANDLE file = CreateFileW(InFolder(target.folder, target.name).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = std::strerror(ErrnoOf(GetLastError()));
    return -1;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    *error = "not a regular file";
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    *error = "no descriptor left";
  }
  return fd;
}

long ReadSome(int fd, void* data, size_t count) {
  return _read(fd, data, static_cast<unsigned>(count > 1u << 30 ? 1u << 30 : count));
}

long WriteSome(int fd, const void* data, size_t count) {
  return _write(fd, data, static_cast<unsigned>(count > 1u << 30 ? 1u << 30 : count));
}

bool ReadOnlyFile(int dir, const FileTarget& target) {
  if (!target.exists) return false;
  if ((target.mode & 0222) == 0) return true;
  const std::wstring path = InFolder(FolderPath(dir), target.name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(file);
  return false;
}

bool ReplaceInFolder(int dir, const FileTarget& target, std::string_view bytes, bool* refused,
                     int* fd_out) {
  *refused = false;
  const std::string& folder = FolderPath(dir);
  const std::wstring temp =
      InFolder(folder, LeftoverPrefix(target.name) + std::to_string(GetCurrentProcessId()));
  const std::wstring path = InFolder(folder, target.name);
  HANDLE file = WriteTemporary(temp, bytes);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The handle was opened with FILE_SHARE_DELETE, so that the file may be
  // moved while it stays open for a recording's later writes.
  if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    if (fd_out != nullptr) {
      *fd_out = Descriptor(file);
      if (*fd_out < 0) errno = EMFILE;
      return *fd_out >= 0;
    }
    CloseHandle(file);
    return true;
  }
  const int reason = ErrnoOf(GetLastError());
  CloseHandle(file);
  DeleteFileW(temp.c_str());
  *refused = true;
  errno = reason;
  return false;
}

bool RewriteInPlace(int dir, const std::string& name, std::string_view bytes) {
  const std::wstring path = InFolder(FolderPath(dir), name);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  std::string old(bytes.size(), '\0');
  DWORD old_got = 0;
  bool saved = GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
               ReadFile(file, old.data(), static_cast<DWORD>(old.size()), &old_got, nullptr);
  if (saved) {
    size_t done = 0;
    saved = SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && WriteWhole(file, bytes, &done);
    if (saved) {
      saved = size.QuadPart <= static_cast<LONGLONG>(bytes.size()) || SetEndOfFile(file);
    } else if (done > 0 && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0) {
      // Every byte that went in is put back (a longer file's bytes after
      // them were never touched); then the old length, where it grew.
      WriteWhole(file, std::string_view(old.data(), done < old_got ? done : old_got));
      if (size.QuadPart < static_cast<LONGLONG>(done) &&
          SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) {
        SetEndOfFile(file);
      }
    }
    saved = FlushFileBuffers(file) && saved;
  }
  CloseHandle(file);
  return saved;
}

void RemoveLeftovers(int dir, const std::string& name, std::string_view) {
  const std::string& folder = FolderPath(dir);
  const std::string prefix = LeftoverPrefix(name);
  WIN32_FIND_DATAW found;
  HANDLE list = FindFirstFileW(InFolder(folder, prefix + "*").c_str(), &found);
  if (list == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string entry = Narrow(found.cFileName);
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string number = entry.substr(prefix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 10) continue;
    const DWORD pid = static_cast<DWORD>(std::stoul(number));
    // A writer that is gone: no process of that number, or this one
    // (between two replacements it holds no name).
    bool gone = pid == GetCurrentProcessId();
    if (!gone) {
      HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
      gone = process == nullptr ? GetLastError() == ERROR_INVALID_PARAMETER
                                : WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
      if (process != nullptr) CloseHandle(process);
    }
    if (gone) DeleteFileW(InFolder(folder, entry).c_str());
  } while (FindNextFileW(list, &found));
  FindClose(list);
}

// Far beyond any other save's time; a bound, so that a process that holds
// the lock and hangs cannot hold up the game's ending.
constexpr int kLockWaitMs = 5000;

namespace {

// The locks taken, by number: named mutexes, one for each table's path.
std::vector<HANDLE>& Locks() {
  static std::vector<HANDLE> locks;
  return locks;
}

}  // namespace

// A lock on the file itself would keep the replace from moving the new file
// over it: the lock is a mutex named for the file's full path (in the
// session's names, so two players' games do not wait on each other), and
// the table is handed to the merge as a pipe holding its bytes, so that no
// handle of it is open while it is replaced.
int LockForUpdate(int dir, FileTarget* target, int* table_fd) {
  *table_fd = -1;
  std::string full = AbsolutePath(FolderPath(dir) + "\\" + target->name);
  for (char& c : full) {
    if (c == '\\' || c == '/' || c == ':') c = '_';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  HANDLE mutex = CreateMutexW(nullptr, FALSE, Widen("Local\\vorblix-table-" + full).c_str());
  if (mutex == nullptr) return -1;
  const DWORD waited = WaitForSingleObject(mutex, kLockWaitMs);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return -1;
  }
  Locks().push_back(mutex);
  const int lock = static_cast<int>(Locks().size() - 1);
  std::string error;
  std::string bytes;
  bool missing = false;
  // Another game may have made or replaced the table while this one waited.
  const std::string path = InFolderNarrow(FolderPath(dir), target->name);
  FileTarget now;
  if (FindFileTarget(path, &now, &error)) {
    target->exists = now.exists;
    target->mode = now.mode;
  }
  const int fd = target->exists ? OpenFileToRead(path, &error, &missing) : -1;
  if (fd < 0) return lock;
  char data[4096];
  const size_t got = ReadFully(fd, data, sizeof data);
  _close(fd);
  int ends[2];
  if (_pipe(ends, sizeof data, _O_BINARY) == 0) {
    WriteFully(ends[1], data, got);
    _close(ends[1]);
    *table_fd = ends[0];
  }
  return lock;
}

void Unlock(int lock) {
  if (lock < 0 || static_cast<size_t>(lock) >= Locks().size()) return;
  HANDLE& mutex = Locks()[static_cast<size_t>(lock)];
  if (mutex == nullptr) return;
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  mutex = nullptr;
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* error,
                  bool* taken) {
  *taken = false;
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    *error = "not a name in UTF-8";
    return false;
  }
  // CREATE_NEW takes the name and opens the file in one step; the bytes
  // follow, and a failure removes the name again.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    *taken = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    *error = std::strerror(ErrnoOf(code));
    return false;
  }
  const bool written = WriteWhole(file, bytes) && FlushFileBuffers(file);
  const int reason = ErrnoOf(GetLastError());
  CloseHandle(file);
  if (!written) {
    DeleteFileW(wide.c_str());
    *error = std::strerror(reason);
  }
  return written;
}

int OpenFolderForSteps(const std::string& folder) {
  return OpenFolder(folder);
}

void CloseFolder(int) {}

void CloseFile(int fd) {
  if (fd >= 0) _close(fd);
}

bool MayWriteBeside(const std::string& folder, const std::string& file) {
  // A folder takes a new file when one can be made there: the system's
  // rights are not in the attributes.
  const std::wstring probe =
      InFolder(folder, NameOf(file) + ".new-" + std::to_string(GetCurrentProcessId()));
  HANDLE made = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (made == INVALID_HANDLE_VALUE) return false;
  CloseHandle(made);
  const DWORD attributes = GetFileAttributesW(Widen(file).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return false;
  HANDLE opened = CreateFileW(Widen(file).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  CloseHandle(opened);
  return true;
}

bool NothingAt(const std::string& path) {
  if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD code = GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return path;
  const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (got == 0 || got >= length) return path;
  full.resize(got);
  return Narrow(full);
}

FolderProblem MakeOwnFolder(const std::string& folder, std::string* part, int* error) {
  // The player's folders under %APPDATA% are the player's by the rights
  // they inherit; nothing else is asked of them.
  for (size_t at = folder.find_first_of("/\\", 3);; at = folder.find_first_of("/\\", at + 1)) {
    *part = folder.substr(0, at);
    if (!CreateDirectoryW(Widen(*part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      *error = ErrnoOf(GetLastError());
      return FolderProblem::kCannotMake;
    }
    if (at == std::string::npos) break;
  }
  const DWORD attributes = GetFileAttributesW(Widen(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = ErrnoOf(GetLastError());
    return FolderProblem::kCannotLook;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FolderProblem::kNotFolder;
  return FolderProblem::kNone;
}

}  // namespace pc
