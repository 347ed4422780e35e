// The private X server and the user's actions on a window, through xdotool
// (keys by XTEST, like a real keyboard) and the close request of the window
// tests' harness.
#include "tests/waysout/x_display.h"

#include "tests/window/close_request.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace waysout_test {
namespace {

window_test::Environment DisplayOnly(const std::string& display) {
  return {{"DISPLAY", display}};
}

}  // namespace

std::string TestDisplay(std::string* error) {
  static window_test::XServer* server = nullptr;
  static std::string start_error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (window_test::RunCommand({"sh", "-c", "command -v xdotool"},
                                window_test::ChildEnvironment({}), 10000) != 0) {
      start_error = "xdotool is not installed";
    } else {
      server = new window_test::XServer;  // lives as long as the test program
      if (!server->Start(&start_error)) {
        delete server;
        server = nullptr;
      }
    }
  }
  if (!server) {
    *error = start_error;
    return "";
  }
  return server->display();
}

window_test::Environment WindowSettings(const std::string& display) {
  return {{"DISPLAY", display},
          {"PCHOST_VIDEO", "window"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"ASAN_OPTIONS", "detect_leaks=0"}};
}

std::string FindWindow(const std::string& display, const std::string& title, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  const std::vector<std::string> env = window_test::ChildEnvironment(DisplayOnly(display));
  const auto search = [&] {
    std::string out;
    window_test::RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
                            env, 5000, &out);
    return out.find('\n') == std::string::npos ? std::string() : out.substr(0, out.find('\n'));
  };
  // A program may make its window again when it changes the picture's
  // size: the window is the one still there a moment later.
  std::string seen;
  while (std::chrono::steady_clock::now() < end) {
    const std::string found = search();
    if (!found.empty() && found == seen) return found;
    seen = found;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return "";
}

bool SendKeys(const std::string& display, const std::string& window,
              const std::vector<std::string>& keys) {
  std::vector<std::string> argv = {"xdotool", "windowfocus", "--sync", window, "key"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return window_test::RunCommand(argv, window_test::ChildEnvironment(DisplayOnly(display)),
                                 10000) == 0;
}

bool RequestClose(const std::string& display, const std::string& window) {
  return window_test::RequestClose(display, window);
}

}  // namespace waysout_test
