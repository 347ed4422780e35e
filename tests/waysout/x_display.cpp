// The private X server and the user's actions on a window, through xdotool
// (keys by XTEST, like a real keyboard) and Xlib (the close request).
#include "tests/waysout/x_display.h"

#include <X11/Xlib.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace waysout_test {
namespace {

window_test::Environment DisplayOnly(const std::string& display) {
  return {{"DISPLAY", display}};
}

// Xlib's own handler ends the process on any error; a window that went away
// meanwhile is a failed request here, not the end of the test program.
bool x_failed = false;
int NoteXError(Display*, XErrorEvent*) {
  x_failed = true;
  return 0;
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
  XSetErrorHandler(NoteXError);
  x_failed = false;
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(std::stoul(window));
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event) != 0;
  XSync(x, False);
  XCloseDisplay(x);
  return sent && !x_failed;
}

}  // namespace waysout_test
