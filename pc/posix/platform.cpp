// SPDX-License-Identifier: MIT
// The platform seam on a POSIX system (Linux, and the page's Emscripten):
// names are bytes, taken to be UTF-8 as the user's locale has them.
#include "pc/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace pc::detail {

namespace {

CloseRequestHandler g_close_handler = nullptr;

// A variable's value where it is an absolute path, else "".
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : "";
}

// $VARIABLE/vorblix, or $HOME/fallback/vorblix.
std::string XdgFolder(const char* variable, const char* fallback) {
  std::string base = AbsoluteVariable(variable);
  if (base.empty()) {
    const std::string home = AbsoluteVariable("HOME");
    if (home.empty()) return "";
    base = home + "/" + fallback;
  }
  return base + "/vorblix";
}

bool Fail(std::string* error, const std::string& what, int reason) {
  *error = what + ": " + std::strerror(reason);
  return false;
}

bool WriteAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

void OnCloseSignal(int signal_number) {
  if (g_close_handler != nullptr && g_close_handler()) return;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// ALSA's own complaints about a machine without a sound card.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The most links followed to a file a user named.
constexpr int kMostLinks = 8;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return "";
  std::string result(real);
  std::free(real);
  return result;
}

void OpenClosedStandardDescriptors(int, char**, char**) {
  OpenMissingStandardStreams();
}

// Called from the executable's pre-initialisation array, which the loader
// runs before the shared libraries' initialisers (SDL, the X and GL
// libraries) and the program's static objects: any of them may open a file
// long before the program's main.
[[gnu::used, gnu::section(".preinit_array")]] void (*g_open_standard_descriptors)(
    int, char**, char**) = OpenClosedStandardDescriptors;

}  // namespace

std::string RunningProgramFile() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return "";
  return std::string(buffer, static_cast<size_t>(length));
}

std::string ProgramFileFromName(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return RealPath(name);
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return RealPath(candidate);
    start = end + 1;
  }
  return "";
}

int OpenToReadWithoutWaiting(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int CreateNewFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

// Opens path for writing, emptied, through links of the user's own (or
// root's) only: anyone who may write a shared folder may plant a link there,
// and the recording must not replace whatever file it points at. Opened
// without waiting, so that a FIFO cannot stall the start. -1 with *error.
int OpenOwnFileToWrite(std::string path, std::string* error) {
  for (int links = 0; links <= kMostLinks; ++links) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
      struct stat info {};
      if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = "not a regular file";
        return -1;
      }
      if (ftruncate(fd, 0) != 0) {
        *error = std::strerror(errno);
        close(fd);
        return -1;
      }
      return fd;
    }
    const int reason = errno;
    struct stat link {};
    if (reason != ELOOP || lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      *error = std::strerror(reason);
      return -1;
    }
    if (link.st_uid != geteuid() && link.st_uid != 0) {
      *error = "a link of another user's";
      return -1;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
      *error = std::strerror(length < 0 ? errno : ENAMETOOLONG);
      return -1;
    }
    const std::string to(target, static_cast<size_t>(length));
    path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
  }
  *error = std::strerror(ELOOP);
  return -1;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string UserSettingsFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string UserDataFolder() {
  return XdgFolder("XDG_DATA_HOME", ".local/share");
}

UsageWords SystemUsageWords() {
  return {.data_variable = "$XDG_DATA_HOME/vorblix/",
          .data_folder = "~/.local/share/vorblix/",
          .settings_variable = "$XDG_CONFIG_HOME/vorblix/",
          .settings_folder = "~/.config/vorblix/",
          .ampersand = "'&'",
          .manual_pages = true};
}

bool MakeFolders(const std::string& path, std::string* error) {
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!folder.empty() && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Fail(error, folder, errno);
    }
    if (slash == std::string::npos) return true;
  }
}

bool IsPathSeparator(char c) {
  return c == '/';
}

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
  return path.append(name);
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool LocalTimeOf(std::time_t when, std::tm* local) {
  return localtime_r(&when, local) != nullptr;
}

std::FILE* OpenFileUtf8(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat old {};
  const bool existed = stat(target.c_str(), &old) == 0;
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Fail(error, temporary, errno);
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, existed ? (old.st_mode & 07777) : (0666 & ~mask)) == 0 &&
            WriteAll(fd, bytes) && fsync(fd) == 0;
  const int reason = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), target.c_str()) == 0) {
    // The rename itself on the disk: the folder flushed.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }
  const int why = ok ? errno : reason;
  unlink(temporary.c_str());
  return Fail(error, target, why);
}

void OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Every lower number is open by now, so this is the number given.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool StartConsoleText() {
  return isatty(STDOUT_FILENO) != 0;
}

bool TerminalOutlivesProgram() {
  return isatty(STDOUT_FILENO) != 0;
}

void CatchCloseRequests(CloseRequestHandler handler) {
  g_close_handler = handler;
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void SetVariable(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

size_t MemoryPageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<size_t>(page) : 4096;
}

bool DesktopAnnounced() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The library is the one SDL already loaded, if it did (no link dependency).
void QuietSoundSystem() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(IgnoreAlsaMessage);
  }
  dlclose(alsa);
}

void WaitForInput(int descriptor, uint64_t ns) {
  struct pollfd ready {
    descriptor, POLLIN, 0
  };
  struct timespec timeout {};
  timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
  timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  ppoll(&ready, descriptor >= 0 ? 1 : 0, &timeout, nullptr);  // EINTR (a signal) ends it early
}

}  // namespace pc::detail
