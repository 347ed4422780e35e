// Child processes for the end-to-end tests: the probe, xdotool and a private
// X server, each with a bounded wait so that no test can hang, and each
// killed if the test process dies first.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace window_test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The test's environment without display, SDL and PCHOST_* settings, with
// XDG_CONFIG_HOME a fresh empty folder (no settings file) and `extra` added
// (replacing variables of the same names), as "NAME=value".
std::vector<std::string> ChildEnvironment(const Environment& extra);

// Starts `argv` with that environment; standard input from `stdin_fd` (-1:
// /dev/null), standard output into `stdout_fd` (-1: /dev/null), standard
// error kept or, when `quiet`, thrown away; then descriptor `closed_fd` (0,
// 1 or 2; -1: none) closed, as a shell's `<&-` leaves it.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            int stdin_fd = -1, int stdout_fd = -1, bool quiet = false, int closed_fd = -1);

// The exit code, 128 + signal when killed, -1 after `timeout_ms` (the child
// is then killed and reaped).
int WaitExit(pid_t pid, int timeout_ms);

// Runs a command to its end; its standard output in *out.
int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int timeout_ms, std::string* out = nullptr);

// A private X server on a free display number.
class XServer {
 public:
  bool Start(std::string* error);
  void Stop();
  const std::string& display() const { return display_; }
  ~XServer() { Stop(); }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace window_test
