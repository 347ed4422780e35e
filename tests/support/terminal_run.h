// SPDX-License-Identifier: MIT
// A program run on a pseudo-terminal of its own, as a user starts it from a
// shell: its output read as it comes, the terminal's mode before and after,
// what the output leaves set, and whatever it leaves behind.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace support {

struct TerminalRun {
  pid_t pid = -1;
  int master = -1, slave = -1;  // the slave stays open here to read its mode
  struct termios before {};
  std::string output;
};

// Starts `argv` in folder `dir` with environment `env` (NAME=value) on a new
// 80 x 25 pseudo-terminal that becomes its controlling terminal, in a
// session of its own (so its session id is its pid).
bool StartOnTerminal(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     const std::string& dir, TerminalRun* run);

// Reads output for `ms` milliseconds.
void Pump(TerminalRun* run, int ms);
// Reads output until it holds `text` (true) or `timeout_ms` passed.
bool WaitForOutput(TerminalRun* run, const std::string& text, int timeout_ms);
// Until the terminal is in raw mode (no echo, no line editing).
bool WaitForRawMode(TerminalRun* run, int timeout_ms);
// Writes bytes as if typed.
void Type(TerminalRun* run, const std::string& bytes);

// Waits for the end while reading output: the exit code, 128 + signal when
// killed, -1 after `timeout_ms` (the program is then killed). Closes the
// terminal's descriptors after reading its mode into *after.
int Finish(TerminalRun* run, int timeout_ms, struct termios* after);

// Empty when the two modes are the same, otherwise what differs.
std::string ModeDifference(const struct termios& before, const struct termios& after);

// Empty when the output leaves the terminal as a program found it: the last
// colour sequence a reset, the cursor shown, the normal screen; otherwise
// what is left set.
std::string LeftSet(const std::string& output);

// Processes still alive in session `session` (none once a program ended).
std::vector<pid_t> SessionMembers(pid_t session);

// What a whole run on a terminal left.
struct TerminalOutcome {
  int exit_code = -1;       // as Finish gives it
  std::string mode_change;  // ModeDifference of the terminal's modes
  std::string left_set;     // LeftSet of the output
  std::string output;
  std::vector<pid_t> left_running;  // the run's session once it ended
};

// Starts `argv` on a terminal as StartOnTerminal does, lets `drive` do what
// the user does, then waits up to 30 s for the end.
TerminalOutcome RunOnTerminal(const std::vector<std::string>& argv,
                              const std::vector<std::string>& env, const std::string& dir,
                              const std::function<void(TerminalRun*)>& drive);

}  // namespace support
