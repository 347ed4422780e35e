// SPDX-License-Identifier: MIT
// KeyboardEvent.code names follow the key's place, written out in words
// ("KeyA", "Digit1", "ArrowLeft", "ShiftLeft"); the key table names keys the
// way key scripts write them ("A", "1", "Left", "LShift"). The letters,
// digits, function keys and keypad digits follow one pattern; the rest are
// listed.
#include "pc/web/key_codes.h"

#include <string>

#include "pc/keys.h"

namespace pc::web {
namespace {

struct CodeName {
  std::string_view code;
  const char* name;
};

constexpr CodeName kNamed[] = {
    {"Escape", "Esc"},
    {"Minus", "-"},
    {"Equal", "="},
    {"Backspace", "Backspace"},
    {"Tab", "Tab"},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Enter", "Enter"},
    {"ControlLeft", "LCtrl"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Backquote", "`"},
    {"ShiftLeft", "LShift"},
    {"Backslash", "\\"},
    {"IntlBackslash", "\\"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"ShiftRight", "RShift"},
    {"AltLeft", "LAlt"},
    {"Space", "Space"},
    {"CapsLock", "CapsLock"},
    {"NumLock", "NumLock"},
    {"ScrollLock", "ScrollLock"},
    {"NumpadMultiply", "KP*"},
    {"NumpadSubtract", "KP-"},
    {"NumpadAdd", "KP+"},
    {"NumpadDecimal", "KP."},
    {"NumpadEnter", "KPEnter"},
    {"ControlRight", "RCtrl"},
    {"NumpadDivide", "KP/"},
    {"AltRight", "RAlt"},
    {"Home", "Home"},
    {"ArrowUp", "Up"},
    {"PageUp", "PgUp"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"End", "End"},
    {"ArrowDown", "Down"},
    {"PageDown", "PgDn"},
    {"Insert", "Ins"},
    {"Delete", "Del"},
};

// "KeyA" .. "KeyZ", "Digit0" .. "Digit9", "Numpad0" .. "Numpad9", "F1" ..
// "F12": the key table's name is the pattern's tail, with "KP" before a
// keypad digit.
std::string PatternName(std::string_view code) {
  const auto tail_after = [&](std::string_view prefix) {
    return code.size() > prefix.size() && code.substr(0, prefix.size()) == prefix
               ? code.substr(prefix.size())
               : std::string_view();
  };
  const auto one_of = [](std::string_view tail, char first, char last) {
    return tail.size() == 1 && tail[0] >= first && tail[0] <= last;
  };
  if (const std::string_view t = tail_after("Key"); one_of(t, 'A', 'Z')) return std::string(t);
  if (const std::string_view t = tail_after("Digit"); one_of(t, '0', '9')) return std::string(t);
  if (const std::string_view t = tail_after("Numpad"); one_of(t, '0', '9'))
    return "KP" + std::string(t);
  if (const std::string_view t = tail_after("F"); !t.empty() && t.size() <= 2 && t[0] != '0') {
    for (char c : t) {
      if (c < '0' || c > '9') return "";
    }
    return "F" + std::string(t);
  }
  return "";
}

}  // namespace

detail::Key KeyFromCode(std::string_view code) {
  for (const CodeName& named : kNamed) {
    if (named.code == code) return detail::KeyFromName(named.name);
  }
  const std::string name = PatternName(code);
  return name.empty() ? detail::kNoKey : detail::KeyFromName(name);
}

}  // namespace pc::web
