// The probe's X server and its helpers.
#include "tests/window/probe_fixture.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace window_test {

XServer* WindowBackend::server = nullptr;
std::string WindowBackend::start_error;

void WindowBackend::SetUpTestSuite() {
  server = new XServer;
  if (!server->Start(&start_error)) {
    delete server;
    server = nullptr;
  }
}

void WindowBackend::TearDownTestSuite() {
  delete server;
  server = nullptr;
}

void WindowBackend::SetUp() {
  if (!server) GTEST_SKIP() << "no X server for the window tests: " << start_error;
}

std::vector<std::string> WindowBackend::Env(const char* scale, const Environment& more) const {
  Environment extra = {{"DISPLAY", server->display()},
                       {"PCHOST_VIDEO", "window"},
                       {"PCHOST_FULLSCREEN", "0"},
                       {"SDL_AUDIODRIVER", "dummy"},
                       // The GL and X libraries leave allocations behind at exit, in
                       // modules already unloaded (so no suppression can name them);
                       // a sanitizer build must still exit with the probe's own code.
                       {"ASAN_OPTIONS", "detect_leaks=0"}};
  if (scale) extra.emplace_back("PCHOST_SCALE", scale);
  for (const auto& e : more) {
    std::erase_if(extra, [&](const auto& have) { return have.first == e.first; });
    extra.push_back(e);
  }
  return ChildEnvironment(extra);
}

pid_t WindowBackend::StartProbe(const std::string& mode, const char* scale) {
  return Spawn({PROBE, mode}, Env(scale));
}

std::string WindowBackend::FindWindow() {
  for (int i = 0; i < 300; ++i) {
    std::string out;
    if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", "^pcwindowprobe$"}, Env(), 5000,
                   &out) == 0 &&
        !out.empty()) {
      return out.substr(0, out.find('\n'));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

void WindowBackend::SendKeys(const std::string& window, const std::vector<std::string>& command) {
  ASSERT_TRUE(Focus(window));
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), command.begin(), command.end());
  ASSERT_EQ(RunCommand(argv, Env(), 10000), 0);
}

bool WindowBackend::Focus(const std::string& window) {
  return RunCommand({"xdotool", "windowfocus", "--sync", window}, Env(), 10000) == 0;
}

bool WindowBackend::FocusElsewhere() {
  if (!other_open_) other_open_ = other_.Open(server->display());
  return other_open_ && Focus(other_.id());
}

std::string WindowBackend::TitleOf(const std::string& window) {
  std::string out;
  if (RunCommand({"xdotool", "getwindowname", window}, Env(), 5000, &out) != 0) return "";
  return out.substr(0, out.find('\n'));
}

std::string ReadLine(int fd, std::string* pending, int timeout_ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const size_t newline = pending->find('\n');
    if (newline != std::string::npos) {
      std::string line = pending->substr(0, newline);
      pending->erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    struct pollfd ready {
      fd, POLLIN, 0
    };
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return "";
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return "";
    pending->append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace window_test
