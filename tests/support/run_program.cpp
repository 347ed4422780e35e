// SPDX-License-Identifier: MIT
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "tests/support/files.h"

namespace support {

// Runs a child on three pipes, with one poll loop feeding its input and draining both outputs as
// they come, so a child filling one is not stuck while the other is read. A single deadline, fixed
// before the spawn, bounds the loop and the final wait for the exit. RunHeadless writes the key
// script, merges the settings and ends here. The exit code stays -1 when no child was started; -2
// means the time ran out.
RunResult RunProgram(const std::string& path, const RunOptions& options) {
  RunResult result;
  const std::string dir = options.working_dir.empty() ? MakeTempDir() : options.working_dir;
  if (dir.empty()) return result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the test's own ends out of the child: with a copy of its input's write
  // end, it would never see the end of that input.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
    return result;
  }
  std::vector<std::string> argv = {path};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  const pid_t pid = Spawn(argv, MinimalEnvironment(dir, options.env),
                          {.in = in_pipe[0],
                           .out = out_pipe[1],
                           .err = err_pipe[1],
                           .closed = options.closed_descriptor,
                           .user = options.user,
                           .dir = dir});
  // The test must drop the child's ends, or the reads below would never reach an end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {  // no child: nothing to read or wait for
    for (const int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
    return result;
  }
  // A child may exit without reading its input; the write then fails with an error instead of
  // killing the test. The setting stays for the whole process.
  signal(SIGPIPE, SIG_IGN);
  size_t written = 0;
  // -1 marks the input as closed, here and in the loop's condition.
  if (options.input.empty()) close(in_pipe[1]), in_pipe[1] = -1;
  bool out_open = true, err_open = true, timed_out = false;
  while (out_open || err_open || in_pipe[1] >= 0) {
    std::vector<pollfd> fds;
    if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
    if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
    if (in_pipe[1] >= 0) fds.push_back({in_pipe[1], POLLOUT, 0});
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Checked before poll, which takes a negative timeout as no limit.
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) break;
    for (const pollfd& p : fds) {
      // A hang-up without data counts too: the read then gives 0 and closes that stream.
      if (!p.revents) continue;
      if (p.fd == in_pipe[1]) {
        ssize_t n =
            write(in_pipe[1], options.input.data() + written, options.input.size() - written);
        if (n > 0) written += static_cast<size_t>(n);
        if (n <= 0 || written == options.input.size()) close(in_pipe[1]), in_pipe[1] = -1;
        continue;
      }
      char buf[65536];
      ssize_t n = read(p.fd, buf, sizeof buf);
      bool is_out = p.fd == out_pipe[0];
      if (n <= 0) {
        (is_out ? out_open : err_open) = false;
      } else {
        (is_out ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  if (in_pipe[1] >= 0) close(in_pipe[1]);
  close(out_pipe[0]);
  close(err_pipe[0]);
  // A program that closed its output may still run: it gets what is left
  // of the time, at least a moment.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  // After a timeout the wait is 0 ms, so WaitExit kills and reaps the child.
  const int code = WaitExit(pid, timed_out ? 0 : std::max(static_cast<int>(left.count()), 1));
  result.exit_code = timed_out || code < 0 ? -2 : code;
  return result;
}

std::string BuiltProgram(const std::string& name) {
  return name.find('/') == std::string::npos ? std::string(BIN_DIR) + "/" + name : name;
}

Environment HeadlessSettings(const std::string& keys_file, const std::string& snapshots) {
  Environment env = {{"PCHOST_VIDEO", "headless"}, {"PCHOST_KEYS", keys_file}};
  if (!snapshots.empty()) env.emplace_back("PCHOST_SNAPSHOT", snapshots);
  return env;
}

RunResult RunHeadless(const std::string& program, const std::string& dir, const std::string& keys,
                      RunOptions options) {
  WriteFile(dir + "/run.keys", keys);
  options.working_dir = dir;
  // The caller's variables come second, so they win over the headless ones.
  options.env = Merged(HeadlessSettings(dir + "/run.keys", dir + "/snap-"), options.env);
  return RunProgram(program, options);
}

}  // namespace support
