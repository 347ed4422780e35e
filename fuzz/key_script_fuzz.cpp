// Fuzz target for the layer's key-script parser: any text as a script. The
// parser must either refuse it with one line "line N: ..." naming a line the
// text has, or give events in tick order that the clock can deliver: known
// keys, bounded ticks, safe snapshot names. The same text parses the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/headless/key_script.h"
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

void CheckEvents(const std::vector<ScriptEvent>& events, std::string_view text) {
  Require(events.size() <= 4 * text.size());
  uint64_t previous = 0;
  for (const ScriptEvent& e : events) {
    Require(e.tick >= previous && e.tick <= kMaxTick + text.size() + 1);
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  std::string error;
  const bool parsed = pc::detail::ParseKeyScript(text, &events, &error);
  if (parsed) {
    CheckEvents(events, text);
  } else {
    CheckError(error, text);
    Require(events.empty());
  }
  std::vector<ScriptEvent> again;
  std::string again_error;
  Require(pc::detail::ParseKeyScript(text, &again, &again_error) == parsed);
  Require(again.size() == events.size() && again_error == error);
  return 0;
}
