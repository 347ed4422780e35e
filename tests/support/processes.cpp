// SPDX-License-Identifier: MIT
// Process handling for the tests, on fork and exec. Children ask the
// kernel for SIGKILL when the test process goes away, so a failed or killed
// test leaves nothing running behind it; pipes are close-on-exec, so a child
// never holds another child's pipe open.
#include "tests/support/processes.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/files.h"

// Starts children by fork and exec, gathers what they write and collects their exit codes within
// time limits. The environment builders produce the NAME=value strings that Spawn passes on, and
// RunCommand chains Spawn, ReadFrom and WaitExit. Timeouts become deadlines on the monotonic
// clock, so repeated short waits share one allowance. An exit status can be collected once per
// child, by WaitExit or by Ended.
extern char** environ;

namespace support {
namespace {

bool Dropped(const char* entry) {
  static constexpr const char* kPrefixes[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "PCHOST_", "SDL_"};
  for (const char* prefix : kPrefixes) {
    if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

std::vector<std::string> AsStrings(const Environment& env) {
  std::vector<std::string> strings;
  for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
  return strings;
}

}  // namespace

Environment Merged(Environment base, const Environment& extra) {
  for (const auto& e : extra) {
    // Removing the old entry before appending keeps one entry per name, with the later value
    // winning.
    std::erase_if(base, [&](const auto& have) { return have.first == e.first; });
    base.push_back(e);
  }
  return base;
}

std::vector<std::string> ChildEnvironment(const Environment& extra) {
  // The children's settings files: a fresh folder name for each child, all
  // under one folder that goes when the test program ends, so that no run
  // sees the settings of the person testing or of another run.
  static const TempFolder configs("child_config");
  static int made = 0;
  // Only the path is made here, not the folder. A caller's own XDG_CONFIG_HOME in `extra` replaces
  // it.
  const Environment settings =
      Merged({{"XDG_CONFIG_HOME", configs.dir + "/" + std::to_string(++made)}}, extra);
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    bool replaced = false;
    for (const auto& [name, value] : settings) {
      // The equals sign is compared too, so a setting for TZ leaves TZDIR alone.
      replaced |= std::strncmp(*entry, (name + "=").c_str(), name.size() + 1) == 0;
    }
    // Dropped filters only what is inherited; SDL_ or PCHOST_ variables in `extra` still reach the
    // child.
    if (!Dropped(*entry) && !replaced) env.emplace_back(*entry);
  }
  for (std::string& s : AsStrings(settings)) env.push_back(std::move(s));
  return env;
}

std::vector<std::string> MinimalEnvironment(const std::string& home, const Environment& extra) {
  Environment env = {{"PATH", "/usr/bin:/bin"}, {"HOME", home}};
  if (const char* tmp = std::getenv("TMPDIR")) env.emplace_back("TMPDIR", tmp);
  return AsStrings(Merged(std::move(env), extra));
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const SpawnOptions& options) {
  // Everything the child needs is made before the fork: after it, the
  // child of a threaded test program may not allocate.
  std::vector<char*> args, vars;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : env) vars.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  vars.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died before prctl took effect, and then no signal would ever come; a
  // changed parent id reveals that.
  if (getppid() != parent) _exit(127);
  int in = options.in, out = options.out, err = options.err;
  if (options.terminal >= 0) {
    // Only a session leader can take a controlling terminal, so this must come before TIOCSCTTY.
    setsid();
    ioctl(options.terminal, TIOCSCTTY, 0);
    in = out = err = options.terminal;
  }
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  int target = 0;
  for (const int fd : {in, out, err}) {
    // The copy made by dup2 is not close-on-exec, so a pipe opened with O_CLOEXEC survives here as
    // stream 0, 1 or 2 while its original closes.
    if (fd != kInherited) dup2(fd == kDevNull ? null_fd : fd, target);
    ++target;
  }
  if (options.closed >= 0) close(options.closed);
  // Groups go first, since after setuid the process would no longer have the right to change them.
  if (options.user != 0 &&
      (setgroups(0, nullptr) != 0 || setgid(options.user) != 0 || setuid(options.user) != 0)) {
    _exit(125);
  }
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) _exit(126);
  // Returns only on failure. The first call takes args[0] as a path, relative to the new folder;
  // the second searches PATH for a bare name.
  execve(args[0], args.data(), vars.data());
  execvpe(args[0], args.data(), vars.data());
  _exit(127);
}

// The child is reaped before returning, so its number belongs to no process, not even a zombie,
// until the kernel reuses it.
pid_t GoneProcess() {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  return gone;
}

std::string SaveLeftoverName(const std::string& prefix, pid_t writer) {
  char host[65] = {};
  // The last byte stays zero, so a host name cut short is still terminated.
  gethostname(host, sizeof host - 1);
  return prefix + std::to_string(writer) + "@" + host;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // As shells report it: a child ended by SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int WaitExit(pid_t pid, int timeout_ms) {
  if (pid <= 0) return -1;  // no child (the fork failed): waitpid would take any other
  const long end = MonotonicMs() + timeout_ms;
  for (;;) {
    int status = 0;
    // Asked before the deadline is checked, so a child that has already ended gives its code even
    // with a timeout of 0.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return ExitCode(status);
    if (done < 0) return -1;
    if (MonotonicMs() >= end) {
      kill(pid, SIGKILL);
      // Reaps the killed child so that no zombie remains.
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(5000);
  }
}

// The call that finds the child ended also reaps it; asking again gives true with code -1.
bool Ended(pid_t pid, int* code) {
  if (pid <= 0) {
    if (code) *code = -1;
    return true;
  }
  int status = 0;
  const pid_t done = waitpid(pid, &status, WNOHANG);
  if (done == 0) return false;
  if (code) *code = done == pid ? ExitCode(status) : -1;
  return true;
}

int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int timeout_ms, std::string* out) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  const long end = MonotonicMs() + timeout_ms;
  const pid_t pid = Spawn(argv, env, {.out = pipe_fds[1], .err = kDevNull});
  // While the parent held this end open, the read below would never see end of file and would last
  // the whole timeout.
  close(pipe_fds[1]);
  const std::string text = ReadFrom(pipe_fds[0], timeout_ms);
  close(pipe_fds[0]);
  if (out) *out = text;
  // Reading and waiting share one limit: of 5000 ms, output that ends after 4200 leaves 800 for
  // the exit.
  const long left = end - MonotonicMs();
  return WaitExit(pid, left > 0 ? static_cast<int>(left) : 1);
}

bool SignalPending(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The masks are hexadecimal with signal 1 in the lowest bit, so signal 15 is 0x4000. SigPnd
  // covers the thread, ShdPnd the whole process.
  const unsigned long long bit = 1ull << (signal_number - 1);
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if (std::stoull(line.substr(7), nullptr, 16) & bit) return true;
    }
  }
  return false;
}

long MonotonicMs() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

bool ReadSome(int fd, int wait_ms, std::string* text) {
  struct pollfd ready {
    fd, POLLIN, 0
  };
  if (poll(&ready, 1, wait_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  // End of file, an error and a timeout all give false, which ends the callers' loops.
  if (got <= 0) return false;
  text->append(buffer, static_cast<size_t>(got));
  return true;
}

std::string ReadFrom(int fd, int timeout_ms, bool (*enough)(const std::string&)) {
  std::string text;
  const long end = MonotonicMs() + timeout_ms;
  // `enough` is asked before each read, at first with empty text. On a timeout the text so far is
  // still returned.
  while (enough == nullptr || !enough(text)) {
    const long left = end - MonotonicMs();
    if (left <= 0 || !ReadSome(fd, static_cast<int>(left), &text)) break;
  }
  return text;
}

std::string ReadLine(int fd, std::string* pending, int timeout_ms) {
  const long end = MonotonicMs() + timeout_ms;
  for (;;) {
    // Buffered text is searched before the clock is read, so lines that arrived together come out
    // one per call. An unfinished line stays in `pending` after a timeout; a blank line and a
    // timeout both return "".
    const size_t newline = pending->find('\n');
    if (newline != std::string::npos) {
      std::string line = pending->substr(0, newline);
      pending->erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const long left = end - MonotonicMs();
    if (left <= 0 || !ReadSome(fd, static_cast<int>(left), pending)) return "";
  }
}

}  // namespace support
