// SPDX-License-Identifier: MIT
// The key-script language: "@TICK ACTION [ARGUMENT]" or "+TICKS ACTION
// [ARGUMENT]", with press, release, tap, type, byte, snap and close; "#"
// starts a comment line. Each line is checked and kept as one record; tap
// and type become presses and releases one tick apart, with LShift around
// shifted characters, only as the timeline reaches them.
#include "pc/key_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/platform.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/snapshot.h"

namespace pc::detail {

namespace {

// Ticks beyond this would be years of virtual time: a typing error.
constexpr uint64_t kMaxTick = 1000000000ULL;
static_assert(kMaxTick + kMaxScriptLine <= UINT32_MAX, "a line's events fit a 32-bit tick");
static_assert(kMaxScriptLine <= UINT16_MAX, "a line's text fits its 16-bit length");
static_assert(kKeyCount <= 256, "a key fits a line's byte");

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
  const std::string_view word = s->substr(0, end);
  s->remove_prefix(end);
  return word;
}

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

// The key that types each printable character, looked up once: a `type`
// line's characters are looked up again at every press and release.
struct TypingKey {
  Key key = kNoKey;
  bool shifted = false;
};

const TypingKey& KeyForTyping(char c) {
  static const std::array<TypingKey, 128> table = [] {
    std::array<TypingKey, 128> keys{};
    for (int c = ' '; c <= '~'; ++c) {
      keys[c].key = KeyForCharacter(static_cast<char>(c), &keys[c].shifted);
    }
    return keys;
  }();
  static const TypingKey none;
  const auto byte = static_cast<unsigned char>(c);
  return byte < table.size() ? table[byte] : none;
}

uint64_t LineEnd(const ScriptLine& line) {
  switch (line.action) {
    case LineAction::kTap:
      return uint64_t{line.tick} + 1;
    case LineAction::kType:
      return uint64_t{line.tick} + line.length;
    default:
      return line.tick;
  }
}

ScriptEvent Event(uint64_t tick, ScriptAction action, Key key = kNoKey) {
  ScriptEvent e;
  e.tick = tick;
  e.action = action;
  e.key = key;
  return e;
}

// The events that `line` gives `at` ticks after its own time (0 to 4 of
// them), in their order.
int LineEvents(const KeyScript& script, const ScriptLine& line, uint64_t at, ScriptEvent* out) {
  const uint64_t tick = line.tick + at;
  int count = 0;
  switch (line.action) {
    case LineAction::kPress:
    case LineAction::kTap:
      if (at == 0) out[count++] = Event(tick, ScriptAction::kPress, line.value);
      if (at == 1) out[count++] = Event(tick, ScriptAction::kRelease, line.value);
      break;
    case LineAction::kRelease:
      out[count++] = Event(tick, ScriptAction::kRelease, line.value);
      break;
    case LineAction::kType: {
      // Character i goes down at i and up at i + 1, before character i + 1
      // goes down; LShift goes down just before a shifted one and up just
      // after its release.
      static const Key lshift = KeyFromName("LShift");
      const char* typed = script.text.data() + line.offset;
      if (at >= 1) {
        const TypingKey& up = KeyForTyping(typed[at - 1]);
        out[count++] = Event(tick, ScriptAction::kRelease, up.key);
        if (up.shifted) out[count++] = Event(tick, ScriptAction::kRelease, lshift);
      }
      if (at < line.length) {
        const TypingKey& down = KeyForTyping(typed[at]);
        if (down.shifted) out[count++] = Event(tick, ScriptAction::kPress, lshift);
        out[count++] = Event(tick, ScriptAction::kPress, down.key);
      }
      break;
    }
    case LineAction::kByte:
      out[count] = Event(tick, ScriptAction::kByte);
      out[count++].byte = line.value;
      break;
    case LineAction::kSnap:
      out[count] = Event(tick, ScriptAction::kSnap);
      out[count++].name = std::string_view(script.text).substr(line.offset, line.length);
      break;
    case LineAction::kClose:
      out[count++] = Event(tick, ScriptAction::kClose);
      break;
  }
  return count;
}

// After the last event of `tick`: the lines that ended leave, the next tick
// with events is the following one while a line is still under way, else
// the next line's own time.
void NextTick(ScriptTimeline* t) {
  const std::vector<ScriptLine>& lines = t->script->lines;
  std::erase_if(t->active, [&](uint32_t i) { return LineEnd(lines[i]) <= t->tick; });
  if (!t->active.empty()) {
    ++t->tick;
  } else if (t->next_line < lines.size()) {
    t->tick = lines[t->next_line].tick;
  } else {
    t->done = true;
    return;
  }
  while (t->next_line < lines.size() && lines[t->next_line].tick == t->tick) {
    t->active.push_back(static_cast<uint32_t>(t->next_line++));
  }
  t->position = 0;
  t->step = 0;
}

// The line's own time from its first word: "@TICK", or "+TICKS" after the
// previous line's own time. False with *what saying what is wrong.
bool ParseTime(std::string_view when, uint64_t previous, uint64_t* tick, std::string* what) {
  if (when.front() != '@' && when.front() != '+') {
    *what = "a line must start with @TICK or +TICKS, not " + QuotedValue(when);
    return false;
  }
  uint64_t value = 0;
  if (!ParseTicks(when.substr(1), &value)) {
    *what = "bad tick " + QuotedValue(when);
    return false;
  }
  if (when.front() == '@') {
    if (value < previous) {
      *what = "time " + QuotedValue(when) + " before the previous line's";
      return false;
    }
    *tick = value;
    return true;
  }
  *tick = previous + value;
  if (*tick > kMaxTick) {
    *what = "bad tick " + QuotedValue(when);
    return false;
  }
  return true;
}

// What an action's argument gives its line: a key or a byte, or a piece
// of the script's text.
struct Argument {
  uint8_t value = 0;
  std::string_view piece;
};
// Checks an argument that is there; false with *what saying what is wrong.
using ArgumentParser = bool (*)(std::string_view argument, Argument* out, std::string* what);

bool KeyArgument(std::string_view argument, Argument* out, std::string* what) {
  const Key key = KeyFromName(argument);
  if (key == kNoKey) {
    *what = "unknown key name " + QuotedValue(argument);
    return false;
  }
  out->value = static_cast<uint8_t>(key);
  return true;
}

bool TextArgument(std::string_view argument, Argument* out, std::string* what) {
  for (size_t i = 0; i < argument.size(); ++i) {
    if (KeyForTyping(argument[i]).key == kNoKey) {
      *what = "cannot type character " + QuotedValue(argument.substr(i, 1));
      return false;
    }
  }
  out->piece = argument;
  return true;
}

bool ByteArgument(std::string_view argument, Argument* out, std::string* what) {
  if (argument.size() != 2 || HexDigit(argument[0]) < 0 || HexDigit(argument[1]) < 0) {
    *what = "bad hex byte " + QuotedValue(argument);
    return false;
  }
  out->value = static_cast<uint8_t>(HexDigit(argument[0]) * 16 + HexDigit(argument[1]));
  return true;
}

bool SnapArgument(std::string_view argument, Argument* out, std::string* what) {
  const std::string fault = SnapshotNameFault(argument);
  if (!fault.empty()) {
    *what = "snapshot name " + QuotedValue(argument) + " " + fault;
    return false;
  }
  out->piece = argument;
  return true;
}

// How much of the line an action takes as its argument.
enum class ArgumentKind : uint8_t {
  kNone,       // nothing may follow the action
  kWord,       // one word, and nothing after it
  kRestOfLine  // the rest of the line, blanks included
};

// The actions: the word (in any case), how its argument stands on the line
// and what checks it, and what the line then does.
struct ActionRow {
  const char* name;
  ArgumentKind kind;
  ArgumentParser parse;  // null for kNone
  LineAction action;
};
constexpr ActionRow kActions[] = {
    {"press", ArgumentKind::kWord, KeyArgument, LineAction::kPress},
    {"release", ArgumentKind::kWord, KeyArgument, LineAction::kRelease},
    {"tap", ArgumentKind::kWord, KeyArgument, LineAction::kTap},
    {"type", ArgumentKind::kRestOfLine, TextArgument, LineAction::kType},
    {"byte", ArgumentKind::kWord, ByteArgument, LineAction::kByte},
    {"snap", ArgumentKind::kWord, SnapArgument, LineAction::kSnap},
    {"close", ArgumentKind::kNone, nullptr, LineAction::kClose},
};

const ActionRow* FindAction(std::string_view word) {
  for (const ActionRow& row : kActions) {
    if (SameWord(word, row.name)) return &row;
  }
  return nullptr;
}

// One line that is neither blank nor a comment, without its "\n", inside
// `text` (a piece of the line is kept as its place there). False with *what
// saying what is wrong.
bool ParseLine(std::string_view line, uint64_t previous, std::string_view text, ScriptLine* parsed,
               std::string* what) {
  std::string_view rest = line;
  uint64_t tick = 0;
  if (!ParseTime(NextWord(&rest), previous, &tick, what)) return false;
  const std::string_view word = NextWord(&rest);
  if (word.empty()) {
    *what = "missing action";
    return false;
  }
  const ActionRow* row = FindAction(word);
  std::string_view argument;
  if (row != nullptr && row->kind == ArgumentKind::kRestOfLine) {
    argument = TrimLeft(rest);
    while (!argument.empty() && argument.back() == '\r') argument.remove_suffix(1);
  } else {
    argument = NextWord(&rest);
    // What stands after the argument, or after an action that takes none.
    std::string_view extra = TrimRight(TrimLeft(rest));
    if (extra.empty() && row != nullptr && row->kind == ArgumentKind::kNone) extra = argument;
    if (!extra.empty()) {
      *what = "unexpected " + QuotedValue(extra);
      return false;
    }
    if (row == nullptr) {
      *what = "unknown action " + QuotedValue(word);
      return false;
    }
  }
  Argument value;
  if (row->kind != ArgumentKind::kNone) {
    if (argument.empty()) {
      *what = "missing argument";
      return false;
    }
    if (!row->parse(argument, &value, what)) return false;
  }
  parsed->tick = static_cast<uint32_t>(tick);
  parsed->action = row->action;
  parsed->value = value.value;
  parsed->length = static_cast<uint16_t>(value.piece.size());
  parsed->offset =
      value.piece.empty() ? 0 : static_cast<uint32_t>(value.piece.data() - text.data());
  return true;
}

}  // namespace

bool ReadScriptFile(const std::string& path, std::string* text, std::string* error) {
  const std::string quoted = QuotedValue(path);
  const std::string too_big = quoted + " is larger than 16 MiB";
  const std::string not_regular = quoted + " is not a regular file";
  // Looked at before it is opened: opening a FIFO waits for a writer, and a
  // device may act on being opened.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    *error = "cannot read " + quoted;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *error = not_regular;
    return false;
  }
  const int fd = OpenToReadWithoutWaiting(path);
  if (fd < 0) {
    *error = "cannot read " + quoted;
    return false;
  }
  // The same checks on what was opened: the path may name another file now.
  *error = "";
  if (fstat(fd, &info) != 0) {
    *error = "cannot read " + quoted;
  } else if (!S_ISREG(info.st_mode)) {
    *error = not_regular;
  } else if (static_cast<uint64_t>(info.st_size) > kMaxScriptBytes) {
    *error = too_big;
  }
  text->clear();
  if (error->empty()) text->reserve(static_cast<size_t>(info.st_size));
  // A file that grows while it is read is still held to the limit.
  char buffer[65536];
  while (error->empty()) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) *error = "cannot read " + quoted;
    if (got <= 0) break;
    if (text->size() + static_cast<size_t>(got) > kMaxScriptBytes) {
      *error = too_big;
    } else {
      text->append(buffer, static_cast<size_t>(got));
    }
  }
  close(fd);
  if (!error->empty()) text->clear();
  return error->empty();
}

bool ParseKeyScript(std::string text, KeyScript* script, std::string* error) {
  KeyScript out;
  out.text = std::move(text);
  if (out.text.size() > kMaxScriptBytes) {
    *error = "the script is larger than 16 MiB";
    return false;
  }
  std::string_view rest_of_text = out.text;
  uint64_t previous = 0;  // the previous line's own time
  int line_number = 0;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(line_number) + ": " + what;
    return false;
  };
  while (!rest_of_text.empty()) {
    ++line_number;
    const size_t newline = rest_of_text.find('\n');
    const std::string_view line = rest_of_text.substr(0, newline);
    rest_of_text.remove_prefix(newline == std::string_view::npos ? rest_of_text.size()
                                                                 : newline + 1);
    if (line.size() > kMaxScriptLine) {
      return fail("longer than " + std::to_string(kMaxScriptLine) + " bytes");
    }
    const std::string_view rest = TrimLeft(line);
    if (rest.empty() || rest.front() == '#') continue;
    ScriptLine parsed;
    std::string what;
    if (!ParseLine(rest, previous, out.text, &parsed, &what)) return fail(what);
    out.lines.push_back(parsed);
    out.last_tick = std::max(out.last_tick, LineEnd(parsed));
    previous = parsed.tick;
  }
  *script = std::move(out);
  return true;
}

void StartTimeline(const KeyScript* script, ScriptTimeline* timeline) {
  ScriptTimeline& t = *timeline;
  t.script = script;
  t.next_line = 0;
  t.active.clear();
  t.position = 0;
  t.step = 0;
  t.done = script->lines.empty();
  if (t.done) return;
  t.tick = script->lines.front().tick;
  while (t.next_line < script->lines.size() && script->lines[t.next_line].tick == t.tick) {
    t.active.push_back(static_cast<uint32_t>(t.next_line++));
  }
}

bool NextEventTick(const ScriptTimeline& timeline, uint64_t* tick) {
  if (timeline.done) return false;
  *tick = timeline.tick;
  return true;
}

bool TakeEvent(ScriptTimeline* timeline, ScriptEvent* event) {
  ScriptTimeline& t = *timeline;
  if (t.done) return false;
  ScriptEvent events[4];
  const ScriptLine& line = t.script->lines[t.active[t.position]];
  const int count = LineEvents(*t.script, line, t.tick - line.tick, events);
  *event = events[t.step];
  if (++t.step == count) {
    t.step = 0;
    if (++t.position == t.active.size()) NextTick(&t);
  }
  return true;
}

void DeliverScriptEvent(const ScriptEvent& e) {
  switch (e.action) {
    case ScriptAction::kPress:
      DeliverKey(e.key, true);
      break;
    case ScriptAction::kRelease:
      DeliverKey(e.key, false);
      break;
    case ScriptAction::kByte:
      DeliverByte(e.byte);
      break;
    case ScriptAction::kSnap:
      WriteSnapshot(std::string(e.name));
      break;
    case ScriptAction::kClose:
      DeliverClose();
      break;
  }
}

}  // namespace pc::detail
