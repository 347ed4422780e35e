// SPDX-License-Identifier: MIT
// Fuzz target for the layer's key-script parser: any text as a script. The
// parser must either refuse it with one line "line N: ..." naming a line the
// text has, or give a timeline of events in tick order that the clock can
// deliver: known keys, bounded ticks, safe snapshot names, no event after
// the script's last tick. The same text parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/key_script.h"
#include "pc/keys.h"

namespace {

using pc::detail::ScriptAction;
using pc::detail::ScriptEvent;

// Ticks are refused above 10^9; tap and type reach a little past a line's
// own tick, by at most the line's length and one.
constexpr uint64_t kMaxTick = 1000000000ULL;

void Require(bool condition) {
  if (!condition) std::abort();
}

size_t LineCount(std::string_view text) {
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t newline = text.find('\n', at);
    at = newline == std::string_view::npos ? text.size() : newline + 1;
  }
  return lines;
}

void CheckError(const std::string& error, std::string_view text) {
  Require(error.rfind("line ", 0) == 0);
  size_t at = 5;
  uint64_t line = 0;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9' && at < 16) {
    line = line * 10 + static_cast<uint64_t>(error[at++] - '0');
  }
  Require(at > 5 && error.compare(at, 2, ": ") == 0 && error.size() > at + 2);
  Require(line >= 1 && line <= LineCount(text));
  // "PCHOST_KEYS: " + error is one line on standard error, and no byte of
  // the file may steer the terminal (carriage return, escape sequences).
  for (const char c : error) {
    const auto u = static_cast<unsigned char>(c);
    Require(u >= 0x20 && u != 0x7F);
  }
}

// Walks the whole timeline; the number of events delivered.
size_t CheckEvents(const pc::detail::KeyScript& script, std::string_view text) {
  pc::detail::ScriptTimeline timeline;
  pc::detail::StartTimeline(&script, &timeline);
  size_t count = 0;
  uint64_t previous = 0;
  uint64_t tick = 0;
  ScriptEvent e;
  while (pc::detail::NextEventTick(timeline, &tick)) {
    Require(pc::detail::TakeEvent(&timeline, &e) && e.tick == tick);
    Require(++count <= 4 * text.size());
    Require(e.tick >= previous && e.tick <= script.last_tick);
    Require(e.tick <= kMaxTick + text.size() + 1);
    previous = e.tick;
    switch (e.action) {
      case ScriptAction::kPress:
      case ScriptAction::kRelease:
        Require(e.key >= 0 && e.key < pc::detail::kKeyCount);
        break;
      case ScriptAction::kSnap:
        Require(!e.name.empty() && e.name.find('/') == std::string::npos &&
                e.name.find("..") == std::string::npos && e.name.find('\0') == std::string::npos);
        break;
      case ScriptAction::kByte:
      case ScriptAction::kClose:
        break;
      default:
        std::abort();
    }
  }
  Require(!pc::detail::TakeEvent(&timeline, &e));
  Require(count == 0 || previous == script.last_tick);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  pc::detail::KeyScript script;
  std::string error;
  const bool parsed = pc::detail::ParseKeyScript(std::string(text), &script, &error);
  size_t events = 0;
  if (parsed) {
    events = CheckEvents(script, text);
  } else {
    CheckError(error, text);
    Require(script.lines.empty());
  }
  pc::detail::KeyScript again;
  std::string again_error;
  Require(pc::detail::ParseKeyScript(std::string(text), &again, &again_error) == parsed);
  Require(again_error == error && (!parsed || CheckEvents(again, text) == events));
  return 0;
}
