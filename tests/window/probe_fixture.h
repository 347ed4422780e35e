// SPDX-License-Identifier: MIT
// The probe's tests on the test program's X server: the probe's
// environment, its window, keys through xdotool, and another window to
// take the focus away.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/display_test.h"
#include "tests/support/other_window.h"
#include "tests/support/processes.h"
#include "tests/support/x_display.h"

namespace window_test {

// The harness speaks the support library's process calls.
using support::ChildEnvironment;
using support::Environment;
using support::RunCommand;
using support::Spawn;
using support::WaitExit;

// The probe with its standard output on a pipe: the lines it writes.
struct Probe {
  pid_t pid = -1;
  int out = -1;
  std::string pending;
  Probe() = default;
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe();
  std::string Line(int timeout_ms = 20000);
  // Success once the probe wrote `line` (the lines before it are passed
  // over); the failure names it.
  testing::AssertionResult Says(const std::string& line, int timeout_ms = 20000);
};

// Starts `argv` with `env`, its standard output into probe->out.
void StartWithOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                     Probe* probe);

class WindowBackend : public support::DisplayTest {
 protected:
  // The probe's environment on the server (window backend in a window, no
  // audio device unless `extra` gives one), PCHOST_SCALE when `scale` is
  // given.
  std::vector<std::string> Env(const char* scale = nullptr, const Environment& extra = {}) const;
  pid_t StartProbe(const std::string& mode, const char* scale = nullptr);
  // The probe in `mode`, telling when it reaches its key wait: a test
  // waits for probe->Says("waiting for a key").
  void StartTellingProbe(const std::string& mode, Probe* probe);

  // The probe's window, once it is mapped on the screen ("" after 20 s without).
  std::string FindWindow();
  // Focus on the window, then one xdotool key command.
  void SendKeys(const std::string& window, const std::vector<std::string>& command);
  // Gives the focus to a window of the test's own (made at the first call,
  // gone with the test); true when it has it.
  bool FocusElsewhere();

 private:
  support::OtherWindow other_;
  bool other_open_ = false;
};

}  // namespace window_test
