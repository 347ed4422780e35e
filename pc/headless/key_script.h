// Key scripts for the headless and none backends: one event a line, at a
// retrace tick, expanded into the timeline of single events that the virtual
// clock delivers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc::detail {

enum class ScriptAction : uint8_t { kPress, kRelease, kByte, kSnap, kClose };

struct ScriptEvent {
  uint64_t tick;  // the retrace tick: time tick * 10^9 / 70 ns
  ScriptAction action;
  Key key = -1;      // press, release
  uint8_t byte = 0;  // byte
  std::string name;  // snap
};

// Parses a whole script into events ordered by tick (events of one tick in
// the order the script produced them). False with *error = "line N: what is
// wrong" on the first bad line.
bool ParseKeyScript(std::string_view text, std::vector<ScriptEvent>* events, std::string* error);

}  // namespace pc::detail
