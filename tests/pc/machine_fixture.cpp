// SPDX-License-Identifier: MIT
// The shared set-up of the PC layer's tests.
#include "tests/pc/machine_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "pc/headless/headless_backend.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/start.h"
#include "pc/wait.h"
#include "tests/support/files.h"

namespace pc_test {

namespace {

std::vector<ByteAt> g_received;

// No test reads the settings file of the person who runs them: the window
// settings come from an empty folder unless a test makes one of its own.
const bool g_private_config = [] {
  const std::string folder = support::MakeTempDir("pc_test_config");
  if (!folder.empty()) setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return true;
}();

void Record() {
  g_received.push_back({pc::ReadKeyboardPort(), pc::detail::Now()});
}

}  // namespace

void FreshMachine(const std::string& script) {
  pc::detail::KeyScript parsed;
  std::string error;
  ASSERT_TRUE(pc::detail::ParseKeyScript(script, &parsed, &error)) << error;
  pc::detail::SetKeyScript(std::move(parsed));
  pc::detail::ResetMachine();
  pc::ExitProc = nullptr;
  g_received.clear();
}

void RecordBytes() {
  g_received.clear();
  pc::SetKeyboardVector(Record);
}

const std::vector<ByteAt>& Received() {
  return g_received;
}

std::vector<uint8_t> ReceivedBytes() {
  std::vector<uint8_t> bytes;
  for (const ByteAt& b : g_received) bytes.push_back(b.byte);
  return bytes;
}

void SetEnv(const char* name, const std::string& value) {
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
}

void ReloadSettings() {
  pc::detail::ReadSettings("", pc::detail::VideoChoices());
}

std::string TempDir() {
  const std::string dir = support::MakeTempDir("pc_test");
  EXPECT_FALSE(dir.empty());
  return dir + "/";
}

}  // namespace pc_test
