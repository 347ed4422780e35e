// SPDX-License-Identifier: MIT
// Pseudo-terminal runs. The child is killed with the test process (see
// Spawn), so nothing outlives a failure.
#include "tests/support/terminal_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/processes.h"

namespace support {
namespace {

// Runs a program on a pseudo-terminal and records its output, its end and the state it leaves the
// terminal in. StartOnTerminal opens the terminal and fills the TerminalRun that the other steps
// share; the waiting functions add to its output, and Finish collects the exit code and closes
// both descriptors, so it comes last. RunOnTerminal goes through the whole sequence and then
// compares modes, scans the output and looks for processes left in the session.
void ReadReady(TerminalRun* run, int wait_ms) {
  ReadSome(run->master, wait_ms, &run->output);
}

// Both flags must be off; a mode that cannot be read counts as not raw.
bool IsRaw(const TerminalRun& run) {
  struct termios mode {};
  if (tcgetattr(run.slave, &mode) != 0) return false;
  return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

}  // namespace

bool StartOnTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& dir, TerminalRun* run) {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&run->master, &run->slave, nullptr, nullptr, &size) != 0) return false;
  // Close on exec, or the program would hold the master of its own terminal, and closing it here
  // would not hang the terminal up.
  fcntl(run->master, F_SETFD, FD_CLOEXEC);
  fcntl(run->slave, F_SETFD, FD_CLOEXEC);
  // Read before Spawn, since the program may change the mode as soon as it runs.
  tcgetattr(run->slave, &run->before);
  run->pid = Spawn(argv, env, {.terminal = run->slave, .dir = dir});
  return run->pid > 0;
}

// One read may return early, so the time left is worked out again until all of `ms` has passed.
// The slave held open here keeps the master from reporting an end when the program exits.
void Pump(TerminalRun* run, int ms) {
  const long end = MonotonicMs() + ms;
  for (long left = ms; left > 0; left = end - MonotonicMs()) {
    ReadReady(run, static_cast<int>(left));
  }
}

// Searches everything since the start, so text that was already printed is found at once, without
// waiting for a new copy.
bool WaitForOutput(TerminalRun* run, const std::string& text, int timeout_ms) {
  const long end = MonotonicMs() + timeout_ms;
  while (run->output.find(text) == std::string::npos) {
    const long left = end - MonotonicMs();
    if (left <= 0) return false;
    ReadReady(run, static_cast<int>(std::min(left, 50L)));
  }
  return true;
}

bool WaitForRawMode(TerminalRun* run, int timeout_ms) {
  const long end = MonotonicMs() + timeout_ms;
  while (!IsRaw(*run)) {
    if (MonotonicMs() >= end) return false;
    // Reading goes on while waiting: a program blocked on a full terminal would never get to
    // changing its mode.
    ReadReady(run, 20);
  }
  return true;
}

// The bytes pass through the terminal's line handling: with echo on they also show up in the
// output, and with signals on \x03 interrupts the program.
void Type(TerminalRun* run, const std::string& bytes) {
  if (write(run->master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror("writing to the terminal");
  }
}

int Finish(TerminalRun* run, int timeout_ms, struct termios* after) {
  const long end = MonotonicMs() + timeout_ms;
  int code = -1;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(run->pid, &status, WNOHANG);
    if (done == run->pid) {
      code = ExitCode(status);
      break;
    }
    if (done < 0) break;
    if (MonotonicMs() >= end) {
      kill(run->pid, SIGKILL);
      waitpid(run->pid, &status, 0);
      break;
    }
    // Drains the output between checks, since a program stuck in a write to a full terminal could
    // not end.
    ReadReady(run, 10);
  }
  Pump(run, 50);  // what the program wrote just before its end
  // The mode belongs to the terminal, not the program, so it can still be read after the end, but
  // only while the slave is open.
  tcgetattr(run->slave, after);
  close(run->master);
  close(run->slave);
  run->master = run->slave = -1;
  return code;
}

std::string ModeDifference(const struct termios& before, const struct termios& after) {
  std::ostringstream out;
  if (before.c_iflag != after.c_iflag) out << "input flags ";
  if (before.c_oflag != after.c_oflag) out << "output flags ";
  if (before.c_cflag != after.c_cflag) out << "control flags ";
  if (before.c_lflag != after.c_lflag) out << "local flags (echo, line editing) ";
  // These include the VMIN and VTIME settings of raw reads, so a program that restores only the
  // flags is still reported.
  if (std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) != 0) out << "control characters";
  return out.str();
}

std::string LeftSet(const std::string& output) {
  std::string left;
  // Select graphic rendition: the last one must be a reset.
  static const std::regex kRendition("\x1b\\[([0-9;]*)m");
  std::string last;
  bool any = false;
  for (std::sregex_iterator it(output.begin(), output.end(), kRendition), end; it != end; ++it) {
    last = (*it)[1];
    any = true;
  }
  // An empty parameter list is a reset as well: \e[m equals \e[0m. Output ending in \e[0;31m is
  // reported, because the colour follows the reset.
  if (any && last != "" && last != "0") left += "colours (last \\e[" + last + "m) ";
  // True when the last `on` comes after the last `off`, or no `off` came at all; hidden, shown,
  // hidden again counts as left set.
  const auto last_of = [&](const char* on, const char* off) {
    const size_t a = output.rfind(on), b = output.rfind(off);
    return a != std::string::npos && (b == std::string::npos || b < a);
  };
  if (last_of("\x1b[?25l", "\x1b[?25h")) left += "cursor hidden ";
  if (last_of("\x1b[?1049h", "\x1b[?1049l")) left += "alternate screen ";
  return left;
}

std::vector<pid_t> SessionMembers(pid_t session) {
  std::vector<pid_t> members;
  DIR* proc = opendir("/proc");
  if (!proc) return members;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not wholly a number, such as "self".
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    try {
      stat.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;  // the process ended between the listing and the read (ESRCH)
    }
    // The name stands in parentheses and may itself hold spaces or ')', so the last one is sought.
    // "7 (a) b) S 1 7 7" then gives state S, parent 1, group 7, session 7.
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    // After the name: state, ppid, pgrp, session.
    std::istringstream fields(stat.substr(paren + 1));
    std::string state;
    long ppid = 0, group = 0, sid = 0;
    fields >> state >> ppid >> group >> sid;
    // A zombie has already ended and only waits to be reaped.
    if (sid == session && state != "Z") members.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return members;
}

TerminalOutcome RunOnTerminal(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, const std::string& dir,
                              const std::function<void(TerminalRun*)>& drive) {
  TerminalOutcome outcome;
  TerminalRun run;
  EXPECT_TRUE(StartOnTerminal(argv, env, dir, &run));
  drive(&run);
  struct termios after {};
  outcome.exit_code = Finish(&run, 30000, &after);
  outcome.mode_change = ModeDifference(run.before, after);
  outcome.left_set = LeftSet(run.output);
  outcome.output = run.output;
  // Asked after Finish has reaped the program; its pid still names the session for any children
  // left in it.
  outcome.left_running = SessionMembers(run.pid);
  return outcome;
}

}  // namespace support
