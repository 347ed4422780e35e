// Single-letter command-line switches; only D has an effect (slow mode).
#pragma once

namespace vorblix::input {

extern bool SwitchSet[26];  // 'A' .. 'Z'

void ParseSwitches();

}  // namespace vorblix::input
