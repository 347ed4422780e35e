// SPDX-License-Identifier: MIT
// The private X server, and the user's actions on a window through xdotool.
#include "tests/support/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/wait.h"

namespace support {
namespace {

// A private X server on a free display number, stopped when it goes.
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

bool XServer::Start(std::string* error) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return false;
  }
  // -displayfd: the server picks a free display number and writes it (here
  // to its standard output) when it is ready. -noreset: it stays up between
  // one client and the next (a reset when the last client leaves would
  // refuse the next client for a moment).
  const std::vector<std::string> argv = {"Xvfb", "-displayfd", "1", "-noreset",    "-nolisten",
                                         "tcp",  "-screen",    "0", "1280x1024x24"};
  pid_ = Spawn(argv, ChildEnvironment({}), {.out = pipe_fds[1], .err = kDevNull});
  close(pipe_fds[1]);
  const std::string number = ReadFrom(pipe_fds[0], 15000, [](const std::string& text) {
    return text.find('\n') != std::string::npos;
  });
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

}  // namespace

const std::string& TestDisplay(std::string* error) {
  static XServer server;
  static bool tried = false, up = false;
  static std::string start_error;
  if (!tried) {
    tried = true;
    if (RunCommand({"/bin/sh", "-c", "command -v xdotool"}, ChildEnvironment({}), 10000) != 0) {
      start_error = "xdotool is not installed";
    } else {
      up = server.Start(&start_error);
    }
  }
  if (!up && error) *error = start_error;
  static const std::string none;
  return up ? server.display() : none;
}

std::vector<std::string> DisplayEnvironment() {
  return ChildEnvironment({{"DISPLAY", TestDisplay()}});
}

Environment WindowSettings() {
  return {{"DISPLAY", TestDisplay()},
          {"PCHOST_VIDEO", "window"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"ASAN_OPTIONS", "detect_leaks=0"}};
}

std::vector<std::string> WindowEnvironment(const Environment& extra) {
  return ChildEnvironment(Merged(WindowSettings(), extra));
}

std::string FindWindow(const std::string& title, int timeout_ms) {
  // A program may make a first window and replace it, with one for its
  // renderer or for a picture of another size: a window counts once a
  // second search, a little later, still finds it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string candidate;
  while (std::chrono::steady_clock::now() < end) {
    std::string out;
    if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                   DisplayEnvironment(), 5000, &out) == 0 &&
        !out.empty()) {
      const std::string found = out.substr(0, out.find('\n'));
      if (found == candidate) return found;
      candidate = found;
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      continue;
    }
    candidate.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

bool Focus(const std::string& window) {
  return RunCommand({"xdotool", "windowfocus", "--sync", window}, DisplayEnvironment(), 10000) == 0;
}

bool Keys(const std::string& window, const std::vector<std::string>& args) {
  if (!Focus(window)) return false;
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, DisplayEnvironment(), 20000) == 0;
}

std::string TitleOf(const std::string& window) {
  std::string out;
  if (RunCommand({"xdotool", "getwindowname", window}, DisplayEnvironment(), 5000, &out) != 0) {
    return "";
  }
  return out.substr(0, out.find('\n'));
}

bool TitleBecomes(const std::string& window, const std::string& title, int timeout_ms) {
  return WaitFor(
      "the title \"" + title + "\"", [&] { return TitleOf(window) == title; }, timeout_ms);
}

}  // namespace support
