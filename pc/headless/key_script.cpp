// The key-script language: "@TICK ACTION [ARGUMENT]" or "+TICKS ACTION
// [ARGUMENT]", with press, release, tap, type, byte, snap and close; "#"
// starts a comment line. Tap and type become presses and releases one tick
// apart, with LShift around shifted characters.
#include "pc/headless/key_script.h"

#include <algorithm>

#include "pc/keys.h"
#include "pc/settings.h"

namespace pc::detail {

namespace {

// Ticks beyond this would be years of virtual time: a typing error.
constexpr uint64_t kMaxTick = 1000000000ULL;

// A carriage return counts as blank, so lines ending in "\r\n" parse like lines ending in "\n";
// the newline itself is cut off before any word is read.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The next blank-separated word; s keeps what follows it.
std::string_view NextWord(std::string_view* s) {
  *s = TrimLeft(*s);
  size_t end = 0;
  while (end < s->size() && !IsBlank((*s)[end])) ++end;
  // Empty when only blanks were left; ParseKeyScript reads that as a missing action or argument.
  const std::string_view word = s->substr(0, end);
  s->remove_prefix(end);
  return word;
}

// Only `a` is folded to lower case, so `b` must be given in lower case: "TAP" matches "tap", but
// nothing would match "Tap".
bool SameWord(std::string_view a, const char* b) {
  std::string_view bv = b;
  if (a.size() != bv.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char ca = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (ca != bv[i]) return false;
  }
  return true;
}

bool ParseTicks(std::string_view digits, uint64_t* value) {
  // Ten digits are enough to write kMaxTick and cannot overflow 64 bits; leading zeros count
  // towards the ten.
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > kMaxTick) return false;
  *value = v;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Events gather in `out` and reach the caller only after the last line has passed, so a failed
// parse leaves *events as it was.
bool ParseKeyScript(std::string_view text, std::vector<ScriptEvent>* events, std::string* error) {
  std::vector<ScriptEvent> out;
  const Key lshift = KeyFromName("LShift");
  uint64_t previous = 0;  // the previous line's own time
  int line_number = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(line_number) + ": " + what;
    return false;
  };
  auto add = [&](uint64_t tick, ScriptAction action, Key key = kNoKey) {
    ScriptEvent e;
    e.tick = tick;
    e.action = action;
    e.key = key;
    out.push_back(e);
  };

  while (!text.empty()) {
    ++line_number;
    const size_t newline = text.find('\n');
    // Without a final newline, `find` gives npos and `substr` takes all that remains, so the last
    // line needs no "\n".
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    std::string_view rest = TrimLeft(line);
    if (rest.empty() || rest.front() == '#') continue;

    const std::string_view when = NextWord(&rest);
    uint64_t tick = 0;
    // `rest` began with a non-blank character, so `when` holds at least one and front() is valid.
    if (when.front() == '@' || when.front() == '+') {
      uint64_t value = 0;
      if (!ParseTicks(when.substr(1), &value)) return fail("bad tick " + QuotedValue(when));
      if (when.front() == '@') {
        // An equal time is allowed: several lines may share a tick, and their events then keep
        // script order.
        if (value < previous)
          return fail("time " + QuotedValue(when) + " before the previous line's");
        tick = value;
      } else {
        tick = previous + value;
        // ParseTicks bounds only the increment; the sum needs its own check, because many small
        // steps could pass the limit.
        if (tick > kMaxTick) return fail("bad tick " + QuotedValue(when));
      }
    } else {
      return fail("a line must start with @TICK or +TICKS, not " + QuotedValue(when));
    }

    const std::string_view action = NextWord(&rest);
    if (action.empty()) return fail("missing action");

    // Handled before the argument is split off as a word, since typed text may hold blanks of its
    // own.
    if (SameWord(action, "type")) {
      // The text runs to the end of the line, blanks included.
      std::string_view typed = TrimLeft(rest);
      while (!typed.empty() && typed.back() == '\r') typed.remove_suffix(1);
      if (typed.empty()) return fail("missing argument");
      for (size_t i = 0; i < typed.size(); ++i) {
        bool shifted = false;
        const Key key = KeyForCharacter(typed[i], &shifted);
        if (key == kNoKey || typed[i] < ' ' || typed[i] > '~') {
          return fail("cannot type character " + QuotedValue(typed.substr(i, 1)));
        }
        // With "@10 type aB", a goes down at 10 and up at 11; LShift and B go down at 11, and come
        // up at 12, B first.
        const uint64_t down = tick + i;
        if (shifted) add(down, ScriptAction::kPress, lshift);
        add(down, ScriptAction::kPress, key);
        add(down + 1, ScriptAction::kRelease, key);
        if (shifted) add(down + 1, ScriptAction::kRelease, lshift);
      }
      // The line's start, not the end of its typing: after "@10 type abc", a "+1" line falls at
      // 11, amid the typed keys.
      previous = tick;
      continue;
    }

    const std::string_view argument = NextWord(&rest);
    // Checked before the action is looked up, so an unknown action with two arguments is reported
    // as "unexpected", not as unknown.
    if (!TrimRight(rest).empty())
      return fail("unexpected " + QuotedValue(TrimRight(TrimLeft(rest))));

    if (SameWord(action, "press") || SameWord(action, "release") || SameWord(action, "tap")) {
      if (argument.empty()) return fail("missing argument");
      const Key key = KeyFromName(argument);
      if (key == kNoKey) return fail("unknown key name " + QuotedValue(argument));
      if (SameWord(action, "release")) {
        add(tick, ScriptAction::kRelease, key);
      } else {
        add(tick, ScriptAction::kPress, key);
        if (SameWord(action, "tap")) add(tick + 1, ScriptAction::kRelease, key);
      }
    } else if (SameWord(action, "byte")) {
      if (argument.empty()) return fail("missing argument");
      if (argument.size() != 2 || HexDigit(argument[0]) < 0 || HexDigit(argument[1]) < 0) {
        return fail("bad hex byte " + QuotedValue(argument));
      }
      add(tick, ScriptAction::kByte);
      // High digit first: "1F" gives 1 * 16 + 15 = 31.
      out.back().byte = static_cast<uint8_t>(HexDigit(argument[0]) * 16 + HexDigit(argument[1]));
    } else if (SameWord(action, "snap")) {
      if (argument.empty()) return fail("missing argument");
      // The name must stay inside the snapshot prefix's folder.
      if (argument.find('/') != std::string_view::npos ||
          argument.find("..") != std::string_view::npos) {
        return fail("snapshot name " + QuotedValue(argument) + " must not hold \"/\" or \"..\"");
      }
      // A file name ends at a 0 byte: the snapshot would land under another name.
      if (argument.find('\0') != std::string_view::npos) {
        return fail("snapshot name " + QuotedValue(argument) + " must not hold a 0 byte");
      }
      add(tick, ScriptAction::kSnap);
      // Copied into the event's own string, as `argument` only points into the caller's text.
      out.back().name = argument;
    } else if (SameWord(action, "close")) {
      if (!argument.empty()) return fail("unexpected " + QuotedValue(argument));
      add(tick, ScriptAction::kClose);
    } else {
      return fail("unknown action " + QuotedValue(action));
    }
    previous = tick;
  }

  // Taps and typing reach past their line's time, so later lines may have added earlier ticks. The
  // sort must be stable: within one tick LShift has to stay ahead of the key it shifts, and a
  // release ahead of the next press.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
  *events = std::move(out);
  return true;
}

}  // namespace pc::detail
