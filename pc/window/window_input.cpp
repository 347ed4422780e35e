// SPDX-License-Identifier: MIT
// SDL events to PC keys, all but F12 (the screenshot key). SDL's scancodes
// are USB HID usage ids, the same numbers the key table carries, so no
// keycode or layout is involved: the PC sees the physical key, as a
// US-layout PC would.
//
// A key already down when the window opens or gets the focus (Esc held from
// the program before, Alt of the Alt+Tab that came here) gives the program
// nothing, not even its release. SDL tells of such keys in two ways: the
// modifiers it finds held it reports as pressed right after the focus event,
// and on X11 the others come as the first key press of the X server's own
// repeat, which SDL cannot tell from a new press. The X server's keymap
// notice, sent with the focus and whenever the pointer comes in, says which
// keys are down; a press of one of those that this window has not seen go
// down is such a repeat.
#include "pc/window/window_input.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/power.h"
#include "pc/real_time_input.h"
#include "pc/video.h"
#include "pc/window/gamepad.h"
#include "pc/window/layout.h"
#include "pc/window/screen.h"
#include "pc/window/screenshot.h"
#include "pc/window/window_backend.h"

namespace pc::window {
namespace {

// The X server's key codes: 8 to 255.
constexpr int kXKeys = 256;

struct InputState {
  detail::HeldKeys keys;
  uint32_t window = 0;  // the window the state below is about
  bool focus_lost = false;
  bool minimised = false;
  bool after_focus = false;  // key-downs now are SDL's own, for keys it found held
  // X11: the keys down as the last keymap notice had them, less those this
  // window saw go down; the last X event's key when it was a press (0: it
  // was none), and whether that key is held from elsewhere. A press counts
  // as seen only once SDL reports it: SDL drops some (while the window is
  // being made full screen, for one).
  bool x_seen_down[kXKeys] = {};
  bool x_held_elsewhere[kXKeys] = {};
  unsigned x_press = 0;
  bool x_press_held_elsewhere = false;
  WindowChoices choices;
};
InputState g_input;

int NearestScale(Size window) {
  // The text screen, shown without a terminal, has the 320-pixel modes' window.
  const int width = detail::InTextMode() ? 320 : detail::VisiblePicture().width;
  if (width <= 0) return 0;
  const Rect picture = PictureRect(window);
  return std::clamp((picture.width + width / 2) / width, 1, 16);
}

SDL_Window* Window() {
  return SDL_GetWindowFromID(ScreenWindowId());
}

bool InFullScreen() {
  return ScreenIsFullscreen();
}

// A new window (or none) starts with the focus undecided and nothing held.
void NoteWindow() {
  const uint32_t id = ScreenWindowId();
  if (id == g_input.window) return;
  g_input.window = id;
  g_input.focus_lost = g_input.minimised = g_input.after_focus = false;
  std::fill(std::begin(g_input.x_seen_down), std::end(g_input.x_seen_down), false);
  std::fill(std::begin(g_input.x_held_elsewhere), std::end(g_input.x_held_elsewhere), false);
  g_input.x_press = 0;
  g_input.x_press_held_elsewhere = false;
  if (id != 0 && g_input.choices.opening_scale == 0 && !InFullScreen()) {
    int width = 0, height = 0;
    SDL_GetWindowSize(Window(), &width, &height);
    g_input.choices.opening_scale = NearestScale({width, height});
  }
}

bool HandleKey(const SDL_KeyboardEvent& event, uint64_t now, bool held_from_before) {
  // There is one window; a key event without one (SDL's own releases when
  // the focus goes) is still the keyboard's.
  const SDL_Scancode code = event.keysym.scancode;
  const bool down = event.type == SDL_KEYDOWN;
  if (code == SDL_SCANCODE_F12) {
    // The screenshot key: one picture a press, never the program's key (so
    // never held, and its release goes nowhere either).
    if (down && !event.repeat && !held_from_before) SaveScreenshot(ShownPicture());
    return false;
  }
  const detail::Key key = detail::KeyFromHidUsage(static_cast<unsigned>(code));
  const detail::KeyOutcome outcome =
      detail::TakeHostKey(&g_input.keys, key, down, now,
                          {.repeat = event.repeat != 0, .held_from_before = held_from_before});
  if (outcome == detail::KeyOutcome::kToggleFullScreen) {
    ScreenToggleFullscreen();
    g_input.choices.fullscreen_toggled = true;
    g_input.choices.fullscreen = InFullScreen();
  }
  return outcome == detail::KeyOutcome::kHeld;
}

bool HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.windowID != ScreenWindowId()) return false;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      detail::HoldClose();
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      g_input.focus_lost = true;
      // Its releases will go to another window.
      std::fill(std::begin(g_input.x_seen_down), std::end(g_input.x_seen_down), false);
      return ReleaseWindowKeys();
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g_input.focus_lost = false;
      return false;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      g_input.minimised = true;
      return false;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      g_input.minimised = false;
      return false;
    case SDL_WINDOWEVENT_RESIZED:
      if (!InFullScreen()) g_input.choices.scale = NearestScale({event.data1, event.data2});
      return false;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      ScreenRedraw();
      return false;
    default:
      return false;
  }
}

// The X events behind SDL's: true for a keymap notice.
bool HandleSystemEvent(const SDL_SysWMmsg* message) {
  g_input.x_press = 0;
  g_input.x_press_held_elsewhere = false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = message->msg.x11.event;
  if (x.type == KeyPress || x.type == KeyRelease) {
    const unsigned code = x.xkey.keycode % kXKeys;
    if (x.type == KeyPress) {
      g_input.x_press = code;
      g_input.x_press_held_elsewhere = g_input.x_held_elsewhere[code];
    } else {
      g_input.x_seen_down[code] = false;
      g_input.x_held_elsewhere[code] = false;
    }
  } else if (x.type == KeymapNotify) {
    // Byte n holds the keys 8n to 8n + 7; the first byte is not sent.
    for (int code = 8; code < kXKeys; ++code) {
      const bool down = ((x.xkeymap.key_vector[code / 8] >> (code % 8)) & 1) != 0;
      g_input.x_held_elsewhere[code] = down && !g_input.x_seen_down[code];
    }
    return true;
  }
#else
  (void)message;
#endif
  return false;
}

}  // namespace

bool HandleWindowEvents(uint64_t now) {
  NoteWindow();
  bool delivered = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    bool after_focus = false;
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool held = g_input.after_focus || g_input.x_press_held_elsewhere;
        if (event.type == SDL_KEYDOWN && g_input.x_press != 0)
          g_input.x_seen_down[g_input.x_press] = true;
        g_input.x_press = 0;
        g_input.x_press_held_elsewhere = false;
        delivered |= HandleKey(event.key, now, held);
        after_focus = g_input.after_focus && event.type == SDL_KEYDOWN;
        break;
      }
      case SDL_WINDOWEVENT:
        delivered |= HandleWindowEvent(event.window);
        after_focus = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
      case SDL_SYSWMEVENT:
        after_focus = HandleSystemEvent(event.syswm.msg);
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION:
        delivered |= HandleGamepadEvent(event, now, WindowLeft());
        break;
      default:
        break;  // SDL_QUIT follows the window's close event; the close is already seen
    }
    g_input.after_focus = after_focus;
  }
  return delivered;
}

detail::HeldKeys* WindowKeys() {
  return &g_input.keys;
}

bool ReleaseWindowKeys() {
  const bool any = detail::ReleaseHeldKeys(&g_input.keys);
  ForgetHeldControls();
  return any;
}

bool PadKey(detail::Key key, bool down, uint64_t now) {
  return detail::TakeControlKey(&g_input.keys, key, down, now);
}

bool WindowLeft() {
  return ScreenIsOpen() && (g_input.focus_lost || g_input.minimised);
}

const WindowChoices& GetWindowChoices() {
  return g_input.choices;
}

}  // namespace pc::window
