// SPDX-License-Identifier: MIT
// The console as the keyboard: its input records carry the PC's own scan
// codes, so each key pressed is the PC key of that code, with the shift
// keys held for it. Line input and echo are off from the first read on,
// processed input stays on (Ctrl+C is the close request), and the mode is
// put back on every way out. Standard input that is a pipe or a file is
// read as bytes, as a terminal's are.
#include "pc/window/terminal.h"

// windows.h first: the other system headers need its types.
#include <windows.h>

#include <io.h>

#include <atomic>
#include <cstdlib>

#include "pc/keys.h"

namespace pc::window {
namespace {

enum class Input { kNone, kConsole, kBytes };

struct TerminalState {
  bool started = false;
  bool ended = false;
  Input input = Input::kNone;
  HANDLE handle = INVALID_HANDLE_VALUE;
  TerminalParser parser;
};
TerminalState g_terminal;

// Written once before the mode is changed, read by the exit hook.
DWORD g_saved_mode = 0;
std::atomic<bool> g_mode_changed{false};

void RestoreMode() {
  if (g_mode_changed.exchange(false)) SetConsoleMode(g_terminal.handle, g_saved_mode);
}

void Start() {
  g_terminal.started = true;
  g_terminal.handle = GetStdHandle(STD_INPUT_HANDLE);
  if (g_terminal.handle == nullptr || g_terminal.handle == INVALID_HANDLE_VALUE) {
    g_terminal.ended = true;  // no standard input at all: ended from the start
    return;
  }
  if (!GetConsoleMode(g_terminal.handle, &g_saved_mode)) {
    g_terminal.input = Input::kBytes;
    return;
  }
  g_terminal.input = Input::kConsole;
  // Key records, not escape sequences; no mouse or window records to skip.
  const DWORD mode =
      (g_saved_mode &
       ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
                           ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT)) |
      ENABLE_PROCESSED_INPUT;
  std::atexit(RestoreMode);
  if (SetConsoleMode(g_terminal.handle, mode)) g_mode_changed.store(true);
}

// The PC key of a console key record: its scan code, grey where the record
// says the key is one of the enhanced keyboard's (E0h-prefixed) keys. A
// console fed by a terminal (Wine's) never says so: its arrows and the keys
// above them come as the keypad's scan codes; as NumLock would turn the
// keypad's into digits, those are the grey keys too.
const char* KeyNameOf(const KEY_EVENT_RECORD& record) {
  const WORD vk = record.wVirtualKeyCode;
  const bool moves = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT ||
                     vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT ||
                     vk == VK_INSERT || vk == VK_DELETE;
  const bool grey = (record.dwControlKeyState & ENHANCED_KEY) != 0 || moves;
  for (const detail::KeyInfo& key : detail::kKeys) {
    if (key.make == record.wVirtualScanCode && key.grey == grey) return key.name;
  }
  return nullptr;
}

bool IsShiftKey(WORD virtual_key) {
  return virtual_key == VK_SHIFT || virtual_key == VK_CONTROL || virtual_key == VK_MENU ||
         virtual_key == VK_CAPITAL || virtual_key == VK_NUMLOCK || virtual_key == VK_SCROLL;
}

void ReadConsoleKeys(std::vector<TerminalKey>* keys) {
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(g_terminal.handle, &waiting) && waiting > 0) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(g_terminal.handle, records, 64, &got) || got == 0) {
      g_terminal.ended = true;
      return;
    }
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& record = records[i].Event.KeyEvent;
      // Held keys come as repeated key-down records: each is a key again.
      if (!record.bKeyDown || IsShiftKey(record.wVirtualKeyCode)) continue;
      const char* name = KeyNameOf(record);
      if (name == nullptr) continue;
      const DWORD state = record.dwControlKeyState;
      uint8_t modifiers = 0;
      if (state & SHIFT_PRESSED) modifiers |= kModShift;
      if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= kModCtrl;
      if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifiers |= kModAlt;
      for (WORD n = 0; n < (record.wRepeatCount > 0 ? record.wRepeatCount : 1); ++n) {
        keys->push_back({0, name, modifiers});
      }
    }
  }
}

// What a pipe or a file holds now, without waiting for more.
void ReadBytes(uint64_t now, std::vector<TerminalKey>* keys) {
  for (;;) {
    DWORD available = 0;
    if (GetFileType(g_terminal.handle) == FILE_TYPE_PIPE) {
      if (!PeekNamedPipe(g_terminal.handle, nullptr, 0, nullptr, &available, nullptr)) {
        g_terminal.ended = true;  // the writer closed its end
        return;
      }
      if (available == 0) return;
    }
    uint8_t bytes[256];
    DWORD got = 0;
    if (!ReadFile(g_terminal.handle, bytes, sizeof bytes, &got, nullptr) || got == 0) {
      g_terminal.ended = true;
      return;
    }
    FeedTerminalAt(&g_terminal.parser, bytes, got, now, keys);
  }
}

}  // namespace

bool ReadTerminal(uint64_t now, std::vector<TerminalKey>* keys) {
  if (!g_terminal.started) Start();
  if (!g_terminal.ended && g_terminal.input == Input::kConsole) ReadConsoleKeys(keys);
  if (!g_terminal.ended && g_terminal.input == Input::kBytes) ReadBytes(now, keys);
  FlushTerminalWhenDue(&g_terminal.parser, now, g_terminal.ended, keys);
  return !g_terminal.ended;
}

int TerminalDescriptor() {
  return g_terminal.started && !g_terminal.ended ? _fileno(stdin) : -1;
}

uint64_t TerminalEscapeDeadline() {
  return g_terminal.parser.escape_deadline;
}

void RestoreTerminal() {
  RestoreMode();
}

}  // namespace pc::window
