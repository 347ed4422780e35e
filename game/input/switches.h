// SPDX-License-Identifier: MIT
// Single-letter command-line switches; only D has an effect (slow mode).
#pragma once

#include <string_view>

namespace vorblix::input {

extern bool SwitchSet[26];  // 'A' .. 'Z'

// Clears every flag, then reads each command-line parameter with ReadSwitch.
void ParseSwitches();
// One parameter: "-" or "/" and a letter set that letter's flag; only the
// first two characters count, anything else is ignored.
void ReadSwitch(std::string_view parameter);

}  // namespace vorblix::input
