// SPDX-License-Identifier: MIT
// Terminal input as keys: plain bytes for most keys, an escape sequence (ESC,
// "[" or "O", parameters, a final byte) for the cursor and function keys.
#include "pc/window/terminal_keys.h"

#include <cstdlib>

namespace pc::window {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer than any sequence a terminal sends for a key; anything longer is
// not a key and is dropped.
constexpr size_t kLongestSequence = 16;

// ESC [ n ~ (VT220): the number picks the key.
const char* TildeKeyName(int number) {
  switch (number) {
    case 1:
    case 7:
      return "Home";
    case 2:
      return "Ins";
    case 3:
      return "Del";
    case 4:
    case 8:
      return "End";
    case 5:
      return "PgUp";
    case 6:
      return "PgDn";
    case 11:
      return "F1";
    case 12:
      return "F2";
    case 13:
      return "F3";
    case 14:
      return "F4";
    case 15:
      return "F5";
    case 17:
      return "F6";
    case 18:
      return "F7";
    case 19:
      return "F8";
    case 20:
      return "F9";
    case 21:
      return "F10";
    case 23:
      return "F11";
    case 24:
      return "F12";
    default:
      return nullptr;
  }
}

// The final letter of ESC [ ... X or ESC O X.
const char* LetterKeyName(char letter) {
  switch (letter) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case 'P':
      return "F1";
    case 'Q':
      return "F2";
    case 'R':
      return "F3";
    case 'S':
      return "F4";
    default:
      return nullptr;
  }
}

void AddNamed(std::vector<TerminalKey>* keys, const char* name, uint8_t modifiers) {
  keys->push_back({0, name, modifiers});
}

// One byte that is not part of an escape sequence, with the modifiers the
// sequence around it gave (Alt for ESC + byte).
void AddByte(TerminalParser* parser, uint8_t byte, uint8_t modifiers,
             std::vector<TerminalKey>* keys) {
  const bool after_cr = parser->after_cr;
  parser->after_cr = byte == '\r';
  if (byte >= 0x20 && byte < 0x7F) {
    keys->push_back({static_cast<char>(byte), nullptr, modifiers});
  } else if (byte == '\r') {
    AddNamed(keys, "Enter", modifiers);
  } else if (byte == '\n') {
    if (!after_cr) AddNamed(keys, "Enter", modifiers);
  } else if (byte == '\t') {
    AddNamed(keys, "Tab", modifiers);
  } else if (byte == 0x7F || byte == 0x08) {
    AddNamed(keys, "Backspace", modifiers);
  } else if (byte == kEsc) {
    AddNamed(keys, "Esc", modifiers);
  } else if (byte >= 0x01 && byte <= 0x1A) {
    keys->push_back(
        {static_cast<char>('a' + byte - 1), nullptr, static_cast<uint8_t>(modifiers | kModCtrl)});
  } else if (byte == 0x1C || byte == 0x1D) {
    keys->push_back(
        {byte == 0x1C ? '\\' : ']', nullptr, static_cast<uint8_t>(modifiers | kModCtrl)});
  }
  // Other control bytes and the bytes of non-ASCII characters have no key.
}

// The modifiers of a CSI sequence's second parameter, 1 + the modifiers (1
// Shift, 2 Alt, 4 Ctrl): ESC [ 1 ; 5 A is Ctrl+Up, ESC [ 1 5 ; 2 ~ Shift+F5.
uint8_t ParameterModifiers(const std::string& parameters) {
  const size_t semicolon = parameters.find(';');
  if (semicolon == std::string::npos) return 0;
  const int value = std::atoi(parameters.c_str() + semicolon + 1) - 1;
  if (value <= 0 || value > 15) return 0;
  uint8_t modifiers = 0;
  if (value & 1) modifiers |= kModShift;
  if (value & 2) modifiers |= kModAlt;
  if (value & 4) modifiers |= kModCtrl;
  return modifiers;
}

// A whole sequence (text[0] is ESC, its last byte the final byte).
void AddSequence(const std::string& text, std::vector<TerminalKey>* keys) {
  const char final_byte = text.back();
  if (text[1] == 'O') {
    const char* name = final_byte == 'M' ? "Enter" : LetterKeyName(final_byte);  // M: keypad Enter
    if (name) AddNamed(keys, name, ParameterModifiers("1;" + text.substr(2, text.size() - 3)));
    return;
  }
  // Linux console F1..F5: ESC [ [ A .. ESC [ [ E.
  if (text.size() == 4 && text[2] == '[') {
    if (final_byte >= 'A' && final_byte <= 'E') {
      static constexpr const char* kConsoleF[] = {"F1", "F2", "F3", "F4", "F5"};
      AddNamed(keys, kConsoleF[final_byte - 'A'], 0);
    }
    return;
  }
  const std::string parameters = text.substr(2, text.size() - 3);
  // Private parameters ("<", "?", ">") belong to reports (mouse, modes), not keys.
  if (parameters.find_first_of("<?>") != std::string::npos) return;
  const uint8_t modifiers = ParameterModifiers(parameters);
  if (final_byte == '~') {
    const char* name = TildeKeyName(std::atoi(parameters.c_str()));
    if (name) AddNamed(keys, name, modifiers);
  } else if (final_byte == 'Z') {
    AddNamed(keys, "Tab", kModShift);
  } else if (const char* name = LetterKeyName(final_byte)) {
    AddNamed(keys, name, modifiers);
  }
  // Anything else (mouse, focus and other reports) is not a key.
}

// How long the escape sequence at the start of `text` is: 0 while it may
// still be arriving, npos when it is not a sequence but ESC + one key.
size_t SequenceLength(const std::string& text) {
  if (text.size() < 2) return 0;
  const char kind = text[1];
  if (kind != '[' && kind != 'O') return std::string::npos;
  size_t i = 2;
  if (kind == '[' && text.size() > 2 && text[2] == '[') {
    return text.size() >= 4 ? 4 : 0;  // the console's ESC [ [ letter
  }
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;
    if (!((c >= '0' && c <= '9') || c == ';' || c == '<' || c == '?' || c == '>')) {
      return i + 1;  // malformed: end it here, it gives no key
    }
    if (i + 1 >= kLongestSequence) return i + 1;
  }
  return 0;
}

void Parse(TerminalParser* parser, bool final, std::vector<TerminalKey>* keys) {
  std::string& text = parser->pending;
  size_t at = 0;
  while (at < text.size()) {
    const uint8_t byte = static_cast<uint8_t>(text[at]);
    if (byte != kEsc) {
      AddByte(parser, byte, 0, keys);
      ++at;
      continue;
    }
    const std::string rest = text.substr(at, kLongestSequence);
    const size_t length = SequenceLength(rest);
    if (length == 0) {
      if (!final) break;
      AddByte(parser, kEsc, 0, keys);  // a lone Esc; what follows is typed
      ++at;
    } else if (length == std::string::npos) {
      const uint8_t next = static_cast<uint8_t>(rest[1]);
      if (next == kEsc) {
        AddByte(parser, kEsc, 0, keys);  // Esc Esc: the first stands alone
        ++at;
      } else {
        AddByte(parser, next, kModAlt, keys);  // the meta prefix
        at += 2;
      }
    } else {
      parser->after_cr = false;
      AddSequence(rest.substr(0, length), keys);
      at += length;
    }
  }
  text.erase(0, at);
}

}  // namespace

void FeedTerminal(TerminalParser* parser, const uint8_t* bytes, size_t count,
                  std::vector<TerminalKey>* keys) {
  parser->pending.append(reinterpret_cast<const char*>(bytes), count);
  Parse(parser, false, keys);
}

void FlushTerminal(TerminalParser* parser, std::vector<TerminalKey>* keys) {
  Parse(parser, true, keys);
}

void FeedTerminalAt(TerminalParser* parser, const uint8_t* bytes, size_t count, uint64_t now,
                    std::vector<TerminalKey>* keys) {
  FeedTerminal(parser, bytes, count, keys);
  parser->escape_deadline = parser->pending.empty() ? UINT64_MAX : now + kEscapeDelayNs;
}

void FlushTerminalWhenDue(TerminalParser* parser, uint64_t now, bool ended,
                          std::vector<TerminalKey>* keys) {
  if (parser->pending.empty() || (!ended && now < parser->escape_deadline)) return;
  FlushTerminal(parser, keys);
  parser->escape_deadline = UINT64_MAX;
}

}  // namespace pc::window
