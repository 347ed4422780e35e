// SDL events to PC keys, all but F12 (the screenshot key). SDL's scancodes
// are USB HID usage ids, the same numbers the key table carries, so no
// keycode or layout is involved: the PC sees the physical key, as a
// US-layout PC would.
#include "pc/window/window_input.h"

#include <SDL.h>

#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/window/key_repeat.h"
#include "pc/window/screen.h"
#include "pc/window/screenshot.h"

namespace pc::window {
namespace {

struct InputState {
  bool held[detail::kKeyCount] = {};
  KeyRepeat repeat;
  bool swallow_enter = false;  // the Enter of Alt+Enter: its release is not the program's either
};
InputState input;

bool AltHeld() {
  static const detail::Key left = detail::KeyFromName("LAlt");
  static const detail::Key right = detail::KeyFromName("RAlt");
  return (left >= 0 && input.held[left]) || (right >= 0 && input.held[right]);
}

bool IsEnter(SDL_Scancode code) {
  return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

bool HandleKey(const SDL_KeyboardEvent& event, uint64_t now) {
  // There is one window; a key event without one (SDL's own releases when
  // the focus goes) is still the keyboard's.
  const SDL_Scancode code = event.keysym.scancode;
  if (code == SDL_SCANCODE_F12) {
    // The screenshot key: one picture a press, never the program's key (so
    // never held, and its release goes nowhere either).
    if (event.type == SDL_KEYDOWN && !event.repeat) SaveScreenshot();
    return false;
  }
  if (event.type == SDL_KEYDOWN) {
    if (event.repeat) return false;  // the PC keyboard repeats by itself
    if (IsEnter(code) && AltHeld()) {
      input.swallow_enter = true;
      ScreenToggleFullscreen();
      return false;
    }
  } else if (IsEnter(code) && input.swallow_enter) {
    input.swallow_enter = false;
    return false;
  }
  const detail::Key key = detail::KeyFromHidUsage(static_cast<unsigned>(code));
  if (key < 0) return false;
  const bool down = event.type == SDL_KEYDOWN;
  if (!down && !input.held[key]) return false;  // already released (the focus went)
  input.held[key] = down;
  if (down) {
    RepeatPressed(&input.repeat, key, now);
  } else {
    RepeatReleased(&input.repeat, key);
  }
  detail::DeliverKey(key, down);
  return true;
}

bool HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != ScreenWindowId()) return false;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      detail::DeliverClose();
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      return ReleaseHeldKeys();
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ScreenRedraw();
      return false;
    default:
      return false;
  }
}

}  // namespace

bool HandleWindowEvents(uint64_t now) {
  bool delivered = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        delivered |= HandleKey(event.key, now);
        break;
      case SDL_WINDOWEVENT:
        delivered |= HandleWindowEvent(event.window);
        break;
      default:
        break;  // SDL_QUIT follows the window's close event; the close is already seen
    }
  }
  return delivered;
}

bool SendDueRepeat(uint64_t now) {
  const detail::Key key = RepeatDue(&input.repeat, now);
  if (key < 0) return false;
  detail::DeliverKey(key, true);
  return true;
}

uint64_t NextRepeatTime() {
  return RepeatDeadline(input.repeat);
}

bool ReleaseHeldKeys() {
  input.repeat.key = -1;
  input.swallow_enter = false;
  bool any = false;
  for (detail::Key key = 0; key < detail::kKeyCount; ++key) {
    if (!input.held[key]) continue;
    input.held[key] = false;
    detail::DeliverKey(key, false);
    any = true;
  }
  return any;
}

}  // namespace pc::window
