// The probe's tests on a private X server, one for the whole test program:
// the probe's environment, its window, keys through xdotool, and another
// window to take the focus away.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/window/other_window.h"
#include "tests/window/processes.h"

namespace window_test {

class WindowBackend : public testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // The probe's environment on the server (window backend, no audio device
  // unless `extra` gives one), PCHOST_SCALE when `scale` is given.
  std::vector<std::string> Env(const char* scale = nullptr, const Environment& extra = {}) const;
  pid_t StartProbe(const std::string& mode, const char* scale = nullptr);

  // The probe's window, once it is mapped on the screen ("" after 15 s without).
  std::string FindWindow();
  // Focus on the window, then one xdotool key command.
  void SendKeys(const std::string& window, const std::vector<std::string>& command);
  // Gives the focus to a window of the test's own (made at the first call,
  // gone with the test); true when it has it.
  bool FocusElsewhere();
  // Gives the focus to `window`.
  bool Focus(const std::string& window);
  // The window's title ("" when it cannot be read).
  std::string TitleOf(const std::string& window);

  static XServer* server;
  static std::string start_error;

 private:
  OtherWindow other_;
  bool other_open_ = false;
};

// The next line the child writes into `fd` ("" after `timeout_ms` or at
// its end), without its line end; `pending` keeps what came after it.
std::string ReadLine(int fd, std::string* pending, int timeout_ms);

}  // namespace window_test
