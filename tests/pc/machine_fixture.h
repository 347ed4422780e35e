// SPDX-License-Identifier: MIT
// A fresh headless machine for each test: the key script given as text, the
// clock at 0, the power-on state, and a keyboard handler that records every
// byte with the time it arrived.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc_test {

struct ByteAt {
  uint8_t byte;
  uint64_t time;
  bool operator==(const ByteAt&) const = default;
};

// Resets the machine with this key script (which must parse).
void FreshMachine(const std::string& script = "");
// Installs the recording handler; Received() lists what it got.
void RecordBytes();
const std::vector<ByteAt>& Received();
std::vector<uint8_t> ReceivedBytes();

// Sets an environment variable for the settings reader ("" unsets it).
void SetEnv(const char* name, const std::string& value);
// Reads the settings from the current environment (refusals end the process).
void ReloadSettings();

// A fresh folder under the temporary folder, with a slash at its end.
std::string TempDir();

}  // namespace pc_test
