// SPDX-License-Identifier: MIT
// The probe's helpers on the test program's X server.
#include "tests/window/probe_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/wait.h"

namespace window_test {

// Starts the probe and, where a test follows its output, keeps the read end of a pipe in Probe,
// which closes it when destroyed but leaves the process to the caller. Line and Says both read
// through out and pending, so their calls share one stream.
Probe::~Probe() {
  if (out >= 0) close(out);
}

std::string Probe::Line(int timeout_ms) {
  return support::ReadLine(out, &pending, timeout_ms);
}

testing::AssertionResult Probe::Says(const std::string& line, int timeout_ms) {
  return support::WaitForLine(out, &pending, line, timeout_ms);
}

void StartWithOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     Probe* probe) {
  int pipe_ends[2];
  // A failure here returns from this helper only, with pid and out still -1.
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  probe->pid = Spawn(argv, env, {.out = pipe_ends[1]});
  // While this copy of the write end stayed open, the reader would see no end of file after the
  // probe exits.
  close(pipe_ends[1]);
  probe->out = pipe_ends[0];
}

std::vector<std::string> WindowBackend::Env(const char* scale, const Environment& more) const {
  Environment extra = {{"PCHOST_FULLSCREEN", "0"}};
  if (scale) extra.emplace_back("PCHOST_SCALE", scale);
  return support::WindowEnvironment(support::Merged(extra, more));
}

pid_t WindowBackend::StartProbe(const std::string& mode, const char* scale) {
  return support::Spawn({PROBE, mode}, Env(scale));
}

void WindowBackend::StartTellingProbe(const std::string& mode, Probe* probe) {
  StartWithOutput({PROBE, mode}, Env(nullptr, {{"PROBE_TELL_WAIT", "1"}}), probe);
}

std::string WindowBackend::FindWindow() {
  return support::FindWindow("pcwindowprobe");
}

void WindowBackend::SendKeys(const std::string& window, const std::vector<std::string>& command) {
  ASSERT_TRUE(support::Keys(window, command));
}

bool WindowBackend::FocusElsewhere() {
  // A failed Open leaves the flag false, so the next call tries again.
  if (!other_open_) other_open_ = other_.Open();
  return other_open_ && support::Focus(other_.id());
}

}  // namespace window_test
