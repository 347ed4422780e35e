// The window backend end to end: the probe program on a private X server,
// keys sent the way a user's keyboard sends them (XTEST through xdotool),
// and the window manager's close request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/window/processes.h"

#ifdef HAVE_XLIB
#include <X11/Xlib.h>
#endif

namespace window_test {
namespace {

class WindowBackend : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new XServer;
    if (!server->Start(&start_error)) {
      delete server;
      server = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (!server) GTEST_SKIP() << "no X server for the window tests: " << start_error;
  }

  std::vector<std::string> Env() const {
    return ChildEnvironment({{"DISPLAY", server->display()},
                             {"PCHOST_VIDEO", "window"},
                             {"PCHOST_FULLSCREEN", "0"},
                             {"SDL_AUDIODRIVER", "dummy"},
                             // The GL and X libraries leave allocations behind at exit, in
                             // modules already unloaded (so no suppression can name them);
                             // a sanitizer build must still exit with the probe's own code.
                             {"ASAN_OPTIONS", "detect_leaks=0"}});
  }

  pid_t StartProbe(const std::string& mode) { return Spawn({PROBE, mode}, Env()); }

  // The probe's window, once it is on the screen ("" after 15 s without).
  std::string FindWindow() {
    for (int i = 0; i < 300; ++i) {
      std::string out;
      if (RunCommand({"xdotool", "search", "--name", "^pcwindowprobe$"}, Env(), 5000, &out) == 0 &&
          !out.empty()) {
        return out.substr(0, out.find('\n'));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  // Focus on the window, then one xdotool key command.
  void SendKeys(const std::string& window, const std::vector<std::string>& command) {
    ASSERT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", window}, Env(), 10000), 0);
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), command.begin(), command.end());
    ASSERT_EQ(RunCommand(argv, Env(), 10000), 0);
  }

  static XServer* server;
  static std::string start_error;
};
XServer* WindowBackend::server = nullptr;
std::string WindowBackend::start_error;

TEST_F(WindowBackend, KeyReachesTheKeyboardHandler) {
  struct Case {
    const char* mode;
    std::vector<std::string> keys;
    int exit_code;
  } cases[] = {
      {"key", {"key", "a"}, 0x1E},
      {"key", {"key", "Left"}, 0x4B},  // a grey key: E0h, then its code
      // Alt+Enter toggles full screen; the program sees the Alt, not the Enter.
      {"nomod", {"key", "--delay", "100", "alt+Return", "Escape"}, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    const pid_t probe = StartProbe(c.mode);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty()) << "the probe's window did not appear";
    SendKeys(window, c.keys);
    EXPECT_EQ(WaitExit(probe, 20000), c.exit_code);
  }
}

TEST_F(WindowBackend, HeldKeyRepeatsAtThePcRate) {
  const pid_t probe = StartProbe("repeat");
  const std::string window = FindWindow();
  ASSERT_FALSE(window.empty());
  SendKeys(window, {"keydown", "a"});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(RunCommand({"xdotool", "keyup", "a"}, Env(), 10000), 0);
  // The press, then repeats at 0.5 s and every 1/10.9 s: 12 in 1.5 s. The X
  // server's own autorepeat would add about 20 more.
  const int makes = WaitExit(probe, 20000);
  EXPECT_GE(makes, 10);
  EXPECT_LE(makes, 14);
}

#ifdef HAVE_XLIB
// What a window manager's close button sends: WM_DELETE_WINDOW.
bool RequestClose(const std::string& display, const std::string& window) {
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
  XCloseDisplay(x);
  return sent;
}

TEST_F(WindowBackend, ClosingTheWindowIsACloseRequest) {
  // With a close handler the program ends its own way; without one the
  // close is an Esc key.
  struct Case {
    const char* mode;
    int exit_code;
  } cases[] = {{"close", 77}, {"key", 0x01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const pid_t probe = StartProbe(c.mode);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(RequestClose(server->display(), window));
    EXPECT_EQ(WaitExit(probe, 20000), c.exit_code);
  }
}
#endif

TEST(WindowBackendWithoutDisplay, AdapterCountsAsAbsent) {
  const std::vector<std::string> env =
      ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(RunCommand({PROBE, "adapter"}, env, 20000), 0);
}

}  // namespace
}  // namespace window_test
