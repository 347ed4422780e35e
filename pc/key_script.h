// SPDX-License-Identifier: MIT
// Key scripts, the headless and none backends' input and the form every
// backend records and plays in: the file, read whole and checked before the
// program starts; its lines kept as they are, one record a line (a `type`
// line stays one line, not one event per character); and the timeline of
// single events that a clock delivers, expanded from those lines as the
// clock reaches them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace pc::detail {

// The largest script file and the longest line (without its "\n").
inline constexpr size_t kMaxScriptBytes = 16u << 20;
inline constexpr size_t kMaxScriptLine = 4096;

// What a line asks for.
enum class LineAction : uint8_t { kPress, kRelease, kTap, kType, kByte, kSnap, kClose };

// One line of a script. The text of `type` and the name of `snap` stay in
// the script's text, so a line costs these 12 bytes whatever it holds.
struct ScriptLine {
  uint32_t tick;  // the line's own time: retrace tick (at most 10^9)
  LineAction action;
  uint8_t value;    // the key of press, release and tap; the byte of byte
  uint16_t length;  // type's text, snap's name: their length in `text`...
  uint32_t offset;  // ... and where they start
};

struct KeyScript {
  std::string text;
  std::vector<ScriptLine> lines;  // in script order, their ticks never decreasing
  uint64_t last_tick = 0;         // the time of the last event
};

// Reads a key script file: a regular file of at most kMaxScriptBytes, read
// without waiting (a FIFO or a device is refused, never opened for long).
// False with *error saying what is wrong, the path quoted.
bool ReadScriptFile(const std::string& path, std::string* text, std::string* error);

// Parses a whole script. False with *error = "line N: what is wrong" on the
// first bad line.
bool ParseKeyScript(std::string text, KeyScript* script, std::string* error);

// One event as the clock delivers it.
enum class ScriptAction : uint8_t { kPress, kRelease, kByte, kSnap, kClose };
struct ScriptEvent {
  uint64_t tick;  // the retrace tick: time tick * 10^9 / 70 ns
  ScriptAction action;
  Key key = -1;           // press, release
  uint8_t byte = 0;       // byte
  std::string_view name;  // snap: inside the script's text
};

// The events of a script in delivery order: by tick, and the events of one
// tick in the order of the lines that make them (a `tap` or `type` line's
// later presses and releases interleave with the lines after it). Only the
// lines under way are held, so walking it costs no memory per event.
struct ScriptTimeline {
  const KeyScript* script = nullptr;
  size_t next_line = 0;          // the first line not yet under way
  std::vector<uint32_t> active;  // the lines under way at `tick`, in script order
  uint64_t tick = 0;             // the time of the next event
  size_t position = 0;           // the line in `active` that gives it...
  int step = 0;                  // ... and which of that line's events at `tick`
  bool done = true;
};

// Starts at the script's first event; the script must outlive the timeline.
void StartTimeline(const KeyScript* script, ScriptTimeline* timeline);
// The tick of the next event; false when none is left.
bool NextEventTick(const ScriptTimeline& timeline, uint64_t* tick);
// Takes the next event; false when none is left.
bool TakeEvent(ScriptTimeline* timeline, ScriptEvent* event);
// What the event does to the machine: a key, a byte, a snapshot, a close.
void DeliverScriptEvent(const ScriptEvent& event);

}  // namespace pc::detail
