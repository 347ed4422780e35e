// SPDX-License-Identifier: MIT
// The platform seam on a POSIX system (Linux, and the page's Emscripten):
// names are bytes, taken to be UTF-8 as the user's locale has them.
#include "pc/platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
