// Process handling for the window tests, on fork and exec. Children ask the
// kernel for SIGKILL when the test process goes away, so a failed or killed
// test leaves no X server behind; pipes are close-on-exec, so a child never
// holds another child's pipe open.
#include "tests/window/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace window_test {
namespace {

bool Dropped(const char* entry) {
  static constexpr const char* kPrefixes[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "PCHOST_", "SDL_"};
  for (const char* prefix : kPrefixes) {
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// The children's settings files: a fresh empty folder for each child, all
// under one folder that goes when the test program ends, so that no run
// sees the settings of the person testing or of another run.
struct ConfigFolders {
  std::string base;
  int made = 0;
  ConfigFolders() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/window_test_config_XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) base = pattern;
  }
  ~ConfigFolders() {
    std::error_code ignored;
    if (!base.empty()) std::filesystem::remove_all(base, ignored);
  }
  std::string Next() { return base + "/" + std::to_string(++made); }
};

long MonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const Environment& extra) {
  static ConfigFolders configs;
  Environment settings = {{"XDG_CONFIG_HOME", configs.Next()}};
  for (const auto& e : extra) {
    std::erase_if(settings, [&](const auto& have) { return have.first == e.first; });
    settings.push_back(e);
  }
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    bool replaced = false;
    for (const auto& [name, value] : settings) {
      replaced |= std::strncmp(*entry, (name + "=").c_str(), name.size() + 1) == 0;
    }
    if (!Dropped(*entry) && !replaced) env.emplace_back(*entry);
  }
  for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
  return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdin_fd,
            int stdout_fd, bool quiet, int closed_fd) {
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(stdin_fd >= 0 ? stdin_fd : null_fd, 0);
  dup2(stdout_fd >= 0 ? stdout_fd : null_fd, 1);
  if (quiet) dup2(null_fd, 2);
  if (closed_fd >= 0) close(closed_fd);
  execve(args[0], args.data(), vars.data());
  execvpe(args[0], args.data(), vars.data());
  _exit(127);
}

int WaitExit(pid_t pid, int timeout_ms) {
  const long end = MonotonicMs() + timeout_ms;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (done < 0) return -1;
    if (MonotonicMs() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(5000);
  }
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int timeout_ms, std::string* out) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = Spawn(argv, env, -1, pipe_fds[1], true);
  close(pipe_fds[1]);
  std::string text;
  const long end = MonotonicMs() + timeout_ms;
  for (;;) {
    struct pollfd ready {
      pipe_fds[0], POLLIN, 0
    };
    const long left = end - MonotonicMs();
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char buffer[512];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  if (out) *out = text;
  const long left = end - MonotonicMs();
  return WaitExit(pid, left > 0 ? static_cast<int>(left) : 1);
}

bool XServer::Start(std::string* error) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  // -displayfd: the server picks a free display number and writes it (here
  // to its standard output) when it is ready. -noreset: it stays up between
  // one probe and the next (a reset when the last client leaves would refuse
  // the next client for a moment).
  const std::vector<std::string> argv = {"Xvfb", "-displayfd", "1", "-noreset",    "-nolisten",
                                         "tcp",  "-screen",    "0", "1280x1024x24"};
  pid_ = Spawn(argv, ChildEnvironment({}), -1, pipe_fds[1], true);
  close(pipe_fds[1]);
  std::string number;
  const long end = MonotonicMs() + 15000;
  while (number.find('\n') == std::string::npos) {
    struct pollfd ready {
      pipe_fds[0], POLLIN, 0
    };
    const long left = end - MonotonicMs();
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char buffer[32];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  if (number.find('\n') == std::string::npos) {
    *error = "Xvfb did not start (is it installed?)";
    Stop();
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

void XServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (WaitExit(pid_, 5000) < 0) kill(pid_, SIGKILL);
  pid_ = -1;
}

}  // namespace window_test
