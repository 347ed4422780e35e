// SPDX-License-Identifier: MIT
// The probe's helpers on the test program's X server.
#include "tests/window/probe_fixture.h"

namespace window_test {

std::vector<std::string> WindowBackend::Env(const char* scale, const Environment& more) const {
  Environment extra = {{"PCHOST_FULLSCREEN", "0"}};
  // A null scale adds no entry, as no string can be built from it.
  if (scale) extra.emplace_back("PCHOST_SCALE", scale);
  return support::WindowEnvironment(support::Merged(extra, more));
}

pid_t WindowBackend::StartProbe(const std::string& mode, const char* scale) {
  return support::Spawn({PROBE, mode}, Env(scale));
}

// The name is the title window_probe.cpp gives pc::Start; change both together.
std::string WindowBackend::FindWindow() {
  return support::FindWindow("pcwindowprobe");
}

// A failed assertion returns from this helper only; the calling test runs on.
void WindowBackend::SendKeys(const std::string& window, const std::vector<std::string>& command) {
  ASSERT_TRUE(support::Keys(window, command));
}

bool WindowBackend::FocusElsewhere() {
  // A failed Open is tried again at the next call.
  if (!other_open_) other_open_ = other_.Open();
  return other_open_ && support::Focus(other_.id());
}

}  // namespace window_test
