// SPDX-License-Identifier: MIT
// The platform seam on Windows: the system's names are UTF-16, the layer's
// UTF-8, converted at each call; what the C library would take in the ANSI
// code page (fopen, getenv, main's arguments) is asked of the wide calls.
#include "pc/platform.h"

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "pc/windows/system_text.h"

namespace pc::detail {

namespace {

// How long a console's close, a logoff or a shutdown lets the program end
// on its own (saving its table) before the handler returns and the system
// ends it: the system waits about five seconds, then ends it regardless.
constexpr DWORD kCloseGraceMilliseconds = 4500;

CloseRequestHandler g_close_handler = nullptr;
// Set at each close request, so that a wait for input ends at once (the
// handler runs on a thread of its own; no signal interrupts the wait).
HANDLE g_close_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);

// The longest a wait on a pipe sleeps before it looks again: a pipe's
// handle cannot be waited on for its data.
constexpr DWORD kPipeLookMilliseconds = 10;

// The system's one-line message for an error code, in UTF-8.
std::string ErrorText(DWORD code) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(message, length) : L"";
  LocalFree(message);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                           text.back() == L' ')) {
    text.pop_back();
  }
  return text.empty() ? "error " + std::to_string(code) : Narrow(text);
}

bool Fail(std::string* error, const std::string& what, DWORD code) {
  *error = what + ": " + ErrorText(code);
  return false;
}

// %APPDATA%\vorblix: the roaming application data of the player.
std::string AppDataFolder() {
  const wchar_t* value = _wgetenv(L"APPDATA");
  if (value == nullptr) return "";
  const std::wstring base = value;
  // Only an absolute path: a drive's root ("C:\") or a share ("\\server").
  const bool absolute =
      (base.size() >= 3 && base[1] == L':' && (base[2] == L'\\' || base[2] == L'/')) ||
      (base.size() >= 2 && base[0] == L'\\' && base[1] == L'\\');
  if (!absolute) return "";
  std::string folder = Narrow(base);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\vorblix";
}

// The path with links resolved, as the replace should write through them
// to the file they lead to ("" where the file does not exist yet).
std::wstring FinalPath(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return L"";
  std::wstring resolved(MAX_PATH, L'\0');
  DWORD length =
      GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
  if (length >= resolved.size()) {
    resolved.resize(length + 1);
    length =
        GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()), 0);
  }
  CloseHandle(file);
  if (length == 0 || length >= resolved.size()) return L"";
  resolved.resize(length);
  return resolved;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (g_close_handler == nullptr || !g_close_handler()) return FALSE;
  SetEvent(g_close_event);
  // A close, a logoff or a shutdown ends the process once this returns:
  // the program gets the time the system gives to end by itself.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(kCloseGraceMilliseconds);
  }
  return TRUE;
}

// A console handle that is a console in the mode given, turned on.
bool AddConsoleMode(DWORD which, DWORD mode) {
  HANDLE handle = GetStdHandle(which);
  DWORD current = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &current)) {
    return false;
  }
  return SetConsoleMode(handle, current | mode) != 0;
}

// The standard handles are looked at before the program's other static
// objects start (they run in order of priority, this one first): SDL or a
// file opened by one of them would otherwise take a missing one's number.
struct StandardStreamsAtStart {
  StandardStreamsAtStart() { OpenMissingStandardStreams(); }
};
[[gnu::init_priority(101)]] const StandardStreamsAtStart g_standard_streams_at_start;

}  // namespace

std::string RunningProgramFile() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return "";
    if (length < name.size()) {
      name.resize(length);
      return Narrow(name);
    }
    if (name.size() >= 32768) return "";  // the longest path the system has
    name.resize(name.size() * 2);
  }
}

std::string ProgramFileFromName(const std::string&) {
  return "";  // the module's own name never fails but for a path too long
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) {
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string UserSettingsFolder() {
  return AppDataFolder();
}

std::string UserDataFolder() {
  return AppDataFolder();
}

UsageWords SystemUsageWords() {
  const std::string folder = AppDataFolder();
  const std::string found = folder.empty() ? "" : folder + "\\";
  return {.data_variable = "%APPDATA%\\vorblix\\",
          .data_folder = found,
          .settings_variable = "%APPDATA%\\vorblix\\",
          .settings_folder = found,
          .ampersand = "^&",
          .manual_pages = false};
}

bool MakeFolders(const std::string& path, std::string* error) {
  // From after the drive or the share's name, at each separator.
  size_t from = path.size() >= 2 && path[1] == ':' ? 3 : 2;
  for (size_t at = path.find_first_of("\\/", from);; at = path.find_first_of("\\/", at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!folder.empty() && !CreateDirectoryW(Widen(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return Fail(error, folder, GetLastError());
    }
    if (at == std::string::npos) return true;
  }
}

bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && !IsPathSeparator(path.back())) path += '\\';
  return path.append(name);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  // A device's name stands for the device in every folder, with any
  // extension: the part before the first full stop, blanks dropped.
  std::string stem(name.substr(0, name.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return false;
  }
  const bool numbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT"));
  return !(numbered && stem[3] >= '1' && stem[3] <= '9');
}

bool LocalTimeOf(std::time_t when, std::tm* local) {
  return localtime_s(local, &when) == 0;
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return nullptr;
  return _wfopen(wide.c_str(), Widen(mode).c_str());
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  std::wstring target = Widen(path);
  if (target.empty()) {
    *error = path + ": not a name in UTF-8";
    return false;
  }
  if (const std::wstring resolved = FinalPath(target); !resolved.empty()) target = resolved;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return Fail(error, path, ERROR_ACCESS_DENIED);
  }
  const std::wstring temporary = target + L".new-" + std::to_wstring(GetCurrentProcessId());
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail(error, Narrow(temporary), GetLastError());
  bool ok = WriteWhole(file, bytes) && FlushFileBuffers(file);
  DWORD reason = GetLastError();
  ok = CloseHandle(file) && ok;
  if (ok && MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (ok) reason = GetLastError();
  DeleteFileW(temporary.c_str());
  return Fail(error, path, reason);
}

int OpenToReadWithoutWaiting(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
}

int CreateNewFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  return _wopen(wide.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int OpenOwnFileToWrite(std::string path, std::string* error) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) {
    *error = "not a name in UTF-8";
    return -1;
  }
  // The name of a device (CON, NUL, COM1) opens the device: only a file on
  // a disk is taken.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrorText(GetLastError());
    return -1;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    *error = "not a regular file";
    return -1;
  }
  if (!SetEndOfFile(file)) {
    *error = ErrorText(GetLastError());
    CloseHandle(file);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    *error = "no descriptor left";
  }
  return fd;
}

void OpenMissingStandardStreams() {
  // A program started without a console or with a handle closed has no
  // C descriptor for it (its number is -2): the null device takes its place.
  std::FILE* streams[] = {stdin, stdout, stderr};
  for (int fd = 0; fd <= 2; ++fd) {
    const DWORD which = fd == 0 ? STD_INPUT_HANDLE : fd == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    const HANDLE handle = GetStdHandle(which);
    const bool missing =
        _fileno(streams[fd]) < 0 || handle == nullptr || handle == INVALID_HANDLE_VALUE;
    if (!missing) continue;
    if (_wfreopen(L"NUL", fd == 0 ? L"rb" : L"wb", streams[fd]) != nullptr) {
      SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(streams[fd]))));
    }
  }
}

bool StartConsoleText() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  // The console's code page is the console's, shared with the batch file
  // that started the program: it gets its own back at the exit.
  static const UINT batch_code_page = GetConsoleOutputCP();
  if (batch_code_page != 0 && batch_code_page != CP_UTF8) {
    std::atexit([] { SetConsoleOutputCP(batch_code_page); });
  }
  SetConsoleOutputCP(CP_UTF8);
  AddConsoleMode(STD_ERROR_HANDLE, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return AddConsoleMode(STD_OUTPUT_HANDLE,
                        ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool TerminalOutlivesProgram() {
  DWORD mode = 0;
  const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  // Two are enough to tell: this one and another.
  DWORD processes[2];
  return ConsoleOutlivesProgram(console, console ? GetConsoleProcessList(processes, 2) : 0);
}

void CatchCloseRequests(CloseRequestHandler handler) {
  g_close_handler = handler;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void SetVariable(const char* name, const char* value) {
  // _putenv_s keeps the C library's copy and the process's block in step.
  _putenv_s(name, value == nullptr ? "" : value);
}

size_t MemoryPageSize() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize > 0 ? info.dwPageSize : 4096;
}

bool DesktopAnnounced() {
  return true;
}

void QuietSoundSystem() {}

void WaitForInput(int descriptor, uint64_t ns) {
  // Whole milliseconds, rounded down: a wait shorter than one returns at
  // once and the caller looks again.
  const uint64_t ms = ns / 1'000'000;
  DWORD timeout = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
  HANDLE handles[2] = {g_close_event, nullptr};
  DWORD count = 1;
  const HANDLE input =
      descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)) : INVALID_HANDLE_VALUE;
  if (input != INVALID_HANDLE_VALUE && input != nullptr) {
    DWORD mode = 0;
    const DWORD type = GetFileType(input);
    if (type == FILE_TYPE_CHAR && GetConsoleMode(input, &mode)) {
      handles[count++] = input;  // signalled while input records wait
    } else if (type == FILE_TYPE_PIPE) {
      DWORD available = 0;
      if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
        return;  // bytes, or the pipe's end: readable now
      }
      if (timeout > kPipeLookMilliseconds) timeout = kPipeLookMilliseconds;
    } else {
      return;  // a file is always readable
    }
  }
  WaitForMultipleObjects(count, handles, FALSE, timeout);
}

}  // namespace pc::detail
