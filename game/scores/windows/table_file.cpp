// SPDX-License-Identifier: MIT
// The table's file on Windows: read only where it is a file on a disk (a
// device's name, CON or NUL, opens the device), saved by the system's
// replace of a file written and flushed beside it. No one but an
// administrator can make a link there, so no link needs a policy; a save
// left unfinished by a kill leaves its new file ("VORBLIX.HIS.new-PID"),
// which the next save of the same process number replaces.
#include "game/scores/table_file.h"

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <string_view>

#include "pc/platform.h"

namespace vorblix::scores {

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return L"";
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
  }
  return text;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const size_t at = pc::detail::LastPathSeparator(path);
  if (at == std::string::npos) return ".";
  // A drive's root keeps its separator: "C:\".
  return at == 0 || (at == 2 && path[1] == ':') ? path.substr(0, at + 1) : path.substr(0, at);
}

std::string AbsolutePath(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return path;
  std::wstring full(MAX_PATH, L'\0');
  DWORD length =
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) return path;
  full.resize(length);
  return Narrow(full);
}

bool MayWriteBeside(const std::string& folder, const std::string& table) {
  // Whether a new file can be made there is asked of the folder itself (its
  // permissions are lists the program cannot read simply): a file of no
  // name anyone uses, gone again when it is closed. A 64-bit program is
  // never sent to the VirtualStore, so the answer is the folder's own.
  const std::wstring probe =
      Widen(pc::detail::InFolder(folder, "vorblix-probe-" + std::to_string(GetCurrentProcessId())));
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  const DWORD attributes = GetFileAttributesW(Widen(table).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool TableFileMissing(const std::string& path) {
  if (GetFileAttributesW(Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool ReadTableFile(const std::string& path, bool writable, uint8_t data[kFileBytes], size_t* got) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  HANDLE file = CreateFileW(wide.c_str(), writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileType(file) == FILE_TYPE_DISK;
  *got = 0;
  while (ok && *got < kFileBytes) {
    DWORD read = 0;
    if (!ReadFile(file, data + *got, static_cast<DWORD>(kFileBytes - *got), &read, nullptr) ||
        read == 0) {
      break;
    }
    *got += read;
  }
  CloseHandle(file);
  return ok;
}

bool WriteTableFile(const std::string& path, bool make_folder, const uint8_t data[kFileBytes],
                    std::string* why) {
  if (make_folder && !pc::detail::MakeFolders(FolderOf(path), why)) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(data), kFileBytes);
  return pc::detail::ReplaceWholeFile(path, bytes, why);
}

}  // namespace vorblix::scores
