// SPDX-License-Identifier: MIT
// Child processes for the tests, each with a bounded wait so that no test
// can hang, and each killed if the test process dies first: the programs,
// the helpers (xdotool, xwd, openbox) and a private X server.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace support {

// Variables as NAME, value.
using Environment = std::vector<std::pair<std::string, std::string>>;

// `base` with the variables of `extra` added, replacing those of the same names.
Environment Merged(Environment base, const Environment& extra);

// The test's environment without display, SDL and PCHOST_* settings, with
// XDG_CONFIG_HOME a fresh empty folder (no settings file) and `extra` added
// (replacing variables of the same names), as "NAME=value".
std::vector<std::string> ChildEnvironment(const Environment& extra);

// A small environment of its own, as "NAME=value": PATH of the system's
// folders, HOME `home`, TMPDIR where the test has one, then `extra`
// (replacing variables of the same names).
std::vector<std::string> MinimalEnvironment(const std::string& home, const Environment& extra);

// For SpawnOptions: a descriptor of /dev/null, or the test's own.
inline constexpr int kDevNull = -1;
inline constexpr int kInherited = -2;

struct SpawnOptions {
  int in = kDevNull;     // standard input: a descriptor, kDevNull or kInherited
  int out = kDevNull;    // standard output, likewise
  int err = kInherited;  // standard error, likewise
  // A pseudo-terminal's slave side: the child starts a session of its own
  // (its session id is its pid) with this as its controlling terminal and
  // as its standard input, output and error.
  int terminal = -1;
  int closed = -1;    // then this one of 0, 1, 2 closed, as a shell's `<&-` leaves it
  uid_t user = 0;     // run as this user and group (0: as the test)
  std::string dir{};  // the child's folder ("": the test's)
};

// Starts `argv` (a path, or a name looked up in PATH) with environment `env`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const SpawnOptions& options = {});

// The exit code of a waitpid status: 128 + signal when killed by one.
int ExitCode(int status);

// The exit code, 128 + signal when killed, -1 after `timeout_ms` (the child
// is then killed and reaped) or when `pid` is no child (-1 from Spawn).
int WaitExit(pid_t pid, int timeout_ms);

// True, with the exit code in *code, once the child has ended (it is then
// reaped); false while it runs.
bool Ended(pid_t pid, int* code = nullptr);

// Whether `signal_number` is sent to `pid` and not yet taken (pending for
// the process or one of its threads); false once it is gone.
bool SignalPending(pid_t pid, int signal_number);

// Runs a command to its end, standard error thrown away; its standard
// output in *out.
int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               int timeout_ms, std::string* out = nullptr);

// The pid of a process that has ended and been reaped: a writer that is
// gone. And the name a save interrupted on this machine leaves beside its
// file: PREFIX + the writer's pid + "@" + the host's name.
pid_t GoneProcess();
std::string SaveLeftoverName(const std::string& prefix, pid_t writer);

// Milliseconds of the monotonic clock.
long MonotonicMs();

// Waits up to `wait_ms` for `fd` to have something, then appends what one
// read gives to *text; false when nothing came (the time passed, or the end).
bool ReadSome(int fd, int wait_ms, std::string* text);

// What `fd` gives until its end, `timeout_ms` or, when `enough` is given,
// until `enough` holds for what came so far.
std::string ReadFrom(int fd, int timeout_ms, bool (*enough)(const std::string&) = nullptr);

// The next line the child writes into `fd` ("" after `timeout_ms` or at
// its end), without its line end; `pending` keeps what came after it.
std::string ReadLine(int fd, std::string* pending, int timeout_ms);

}  // namespace support
