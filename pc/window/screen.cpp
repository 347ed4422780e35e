// SPDX-License-Identifier: MIT
// The picture on the host's screen, in the largest 4:3 rectangle of the
// window with black bars (letterboxing in full screen), enlarged by whole
// factors (sharp pixels) and then stretched smoothly to the rectangle. This
// file keeps the window (its making, full screen, the pointer); a painter
// draws into it: an SDL renderer on the GPU (screen_renderer), or, where the
// only renderer would draw in software anyway, the backend's own stretch
// into the window's surface (screen_surface). On X the backend also makes
// full screen itself (screen_x11).
#include "pc/window/screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/platform.h"
#include "pc/power.h"
#include "pc/window/layout.h"
#include "pc/window/screen_painter.h"
#include "pc/window/screen_renderer.h"
#include "pc/window/screen_start.h"
#include "pc/window/screen_surface.h"
#include "pc/window/screen_x11.h"
#include "pc/window/text_picture.h"

namespace pc::window {
namespace {

struct ScreenState {
  bool started = false;
  SDL_Window* window = nullptr;
  const ScreenPainter* painter = nullptr;  // how the window is drawn, while there is one
  Size picture_size{0, 0};                 // the picture the painter was made ready for
  bool fullscreen = false;
  bool fullscreen_known = false;  // set by the first window, then by Alt+Enter
  bool failed = false;            // no window could be made: the picture goes unseen
  X11Desktop desktop;             // asked at the start, while the program waits anyway
  bool cursor_due = false;        // the window's pointer is still to be shown or hidden
  bool dirty = true;              // all of the picture is to be drawn again
  int event_fd = -1;              // the X server connection, when the window is on X11
  bool made_ahead = false;        // the window stands, made ahead of the first picture
  bool had_window = false;        // a window was made: none is made ahead again
};
ScreenState g_screen;

void CloseScreenWindow() {
  if (g_screen.painter) g_screen.painter->Drop();
  g_screen.painter = nullptr;
  if (g_screen.window) SDL_DestroyWindow(g_screen.window);
  g_screen.window = nullptr;
  g_screen.picture_size = {0, 0};
  g_screen.made_ahead = false;
  // Events of the window that is gone must not reach the next one.
  if (g_screen.started) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

SDL_Rect DisplayBounds(int display) {
  SDL_Rect bounds{0, 0, 1024, 768};
  if (SDL_GetDisplayBounds(std::max(display, 0), &bounds) != 0) bounds = {0, 0, 1024, 768};
  return bounds;
}

Size UsableBounds() {
  SDL_Rect bounds{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) bounds = {0, 0, 1024, 768};
  return {bounds.w, bounds.h};
}

// The text picture takes the window of the 320-pixel modes: a game's exit
// screen stays in its game's window, at the scale the player chose.
int SizingWidth(Size picture) {
  const bool text = picture.width == kTextPicture.width && picture.height == kTextPicture.height;
  return text ? 320 : picture.width;
}

Size WindowSizeFor(Size picture) {
  const int picture_width = SizingWidth(picture);
  const int chosen = detail::GetWindowSettings().scale;
  if (chosen > 0) return WindowSize(picture_width, chosen);
  return DefaultWindowSize(picture_width, UsableBounds());
}

void ApplyCursor() {
  SDL_ShowCursor(g_screen.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  g_screen.cursor_due = false;
}

void ApplyCursorWhenDue() {
  if (g_screen.cursor_due) ApplyCursor();
}

// A renderer on the GPU, or none where drawing straight into the window's
// surface does the same work with less of it, or SDL's software renderer
// where there is no surface to draw into. Null when none can be had.
const ScreenPainter* MakePainter() {
  if (SDL_Renderer* renderer = ChooseRenderer(g_screen.window, g_screen.desktop.gl_may_be_fast)) {
    return StartRenderer(renderer);
  }
  if (const ScreenPainter* surface = StartSurface(g_screen.window)) return surface;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(g_screen.window, -1, SDL_RENDERER_SOFTWARE)) {
    return StartRenderer(renderer);
  }
  return nullptr;
}

bool OpenScreenWindow(Size picture) {
  g_screen.had_window = true;
  const detail::WindowSettings& settings = detail::GetWindowSettings();
  if (!g_screen.fullscreen_known) g_screen.fullscreen = settings.fullscreen;
  g_screen.fullscreen_known = true;
  const Size size = WindowSizeFor(picture);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
  // On X the backend makes full screen itself: a borderless window of the
  // display's size, which a window manager is asked to keep full screen.
  // SDL's own full screen waits for a manager's answer (a bare server gives
  // none) and draws for the size it asked for, whatever it got.
  const bool own_full_screen = g_screen.fullscreen && g_screen.desktop.x11;
  if (own_full_screen) {
    place = DisplayBounds(0);
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  } else if (g_screen.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  g_screen.window =
      SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!g_screen.window) return false;
  g_screen.painter = MakePainter();  // (a GL renderer may have made the window again)
  if (!g_screen.painter) return false;
  if (own_full_screen) {
    if (g_screen.desktop.wm_full_screen)
      AskFullScreen(g_screen.window, {.full_screen = true, .shown = false});
    SDL_ShowWindow(g_screen.window);
  }
  g_screen.painter->Shown();
  // Hiding the pointer makes X look for a themed replacement of the blank
  // cursor in the icon themes' files: after the first picture, not before.
  g_screen.cursor_due = true;
  g_screen.event_fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(g_screen.window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
    g_screen.event_fd = ConnectionNumber(wm.info.x11.display);
  }
#endif
  return true;
}

// A window could not be made: said once, and not tried again at every retrace.
void WindowFailed() {
  std::fprintf(stderr, "pc: no window: %s\n", SDL_GetError());
  CloseScreenWindow();
  g_screen.failed = true;
}

// All black: every pixel of colour 0, and colour 0 black.
bool Blank(const detail::Picture& picture) {
  if (picture.palette[0] != 0 || picture.palette[1] != 0 || picture.palette[2] != 0) return false;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  return std::all_of(picture.pixels, picture.pixels + count,
                     [](uint8_t index) { return index == 0; });
}

// The width a window made ahead is sized for: the PC's 640-pixel modes.
constexpr int kAheadWidth = 640;

}  // namespace

bool ScreenStart() {
  // Without a display server the only video drivers left draw nowhere; the
  // PC then has no display adapter. SDL_VIDEODRIVER still picks any driver.
  const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && !detail::DesktopAnnounced()) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are the layer's
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // A window's surface is only drawn into where drawing is on the processor
  // anyway; backed by a renderer of SDL's own it would be a software GL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!StartVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!chosen && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  g_screen.desktop = DescribeX11Desktop();
  SDL_StopTextInput();  // keys come as key events; no input method in between
  // Events the PC has no use for should not even wake a sleep.
  for (Uint32 type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
        SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  g_screen.started = true;
  return true;
}

void ScreenStop() {
  CloseScreenWindow();
  if (g_screen.started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g_screen.started = false;
}

void ScreenShow(const detail::Picture& picture) {
  if (!g_screen.started) return;
  if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) {
    if (!g_screen.made_ahead) CloseScreenWindow();
    return;
  }
  const Size size{picture.width, picture.height};
  if (!g_screen.window) {
    if (g_screen.failed) return;
    if (!OpenScreenWindow(size)) {
      WindowFailed();
      return;
    }
    g_screen.dirty = true;
  }
  const bool was_ahead = g_screen.made_ahead;
  if (was_ahead) {
    g_screen.made_ahead = false;
    // Full screen has the display's size: the server, which may still be
    // making the window, is not asked for the desktop's. A window of another
    // size is centred again, where one made for this picture would stand:
    // left where the larger one was centred it would start at the screen's
    // corner, under whatever else is there.
    if (!g_screen.fullscreen) {
      const Size window = WindowSizeFor(size);
      if (window.width != WindowSizeFor(Size{kAheadWidth, kAheadWidth * 3 / 4}).width) {
        SDL_SetWindowSize(g_screen.window, window.width, window.height);
        SDL_SetWindowPosition(g_screen.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
  }
  if (size.width != g_screen.picture_size.width || size.height != g_screen.picture_size.height) {
    g_screen.painter->Settle();  // a new size, a new surface
    // The window the player sized stays as it is for a picture of the same
    // window (the game's exit screen after the game).
    if (g_screen.picture_size.width != 0 && !g_screen.fullscreen &&
        SizingWidth(g_screen.picture_size) != SizingWidth(size)) {
      const Size window = WindowSizeFor(size);
      SDL_SetWindowSize(g_screen.window, window.width, window.height);
    }
    if (!g_screen.painter->Resize(size)) return;
    g_screen.picture_size = size;
    g_screen.dirty = true;
  }
  // The mode set's blank picture is what a window made ahead shows already:
  // it is drawn with the next one, while the X server finishes the window.
  if (was_ahead && Blank(picture)) return;
  const bool drawn = g_screen.painter->Show(picture, g_screen.dirty);
  g_screen.dirty = false;
  if (drawn) ApplyCursorWhenDue();
}

bool ScreenMakeAhead() {
  if (!g_screen.started || g_screen.had_window || g_screen.failed) return false;
  if (!OpenScreenWindow({kAheadWidth, kAheadWidth * 3 / 4})) {
    WindowFailed();
    return false;
  }
  g_screen.made_ahead = true;
  g_screen.dirty = true;
  return true;
}

void ScreenDropAhead() {
  if (g_screen.made_ahead) CloseScreenWindow();
}

bool ScreenIsMadeAhead() {
  return g_screen.made_ahead;
}

bool ScreenIsOpen() {
  return g_screen.window != nullptr;
}

int ScreenEventDescriptor() {
  return g_screen.window ? g_screen.event_fd : -1;
}

uint32_t ScreenWindowId() {
  return g_screen.window ? SDL_GetWindowID(g_screen.window) : 0;
}

void ScreenRedraw() {
  if (g_screen.window && g_screen.painter->Redraw()) g_screen.dirty = false;
}

bool ScreenIsFullscreen() {
  return ScreenIsOpen() && g_screen.fullscreen;
}

void ScreenToggleFullscreen() {
  if (!g_screen.window) return;
  g_screen.painter->Settle();  // SDL may give the window a new surface
  g_screen.fullscreen = !g_screen.fullscreen;
  if (!g_screen.desktop.x11) {
    SDL_SetWindowFullscreen(g_screen.window,
                            g_screen.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else if (g_screen.fullscreen) {
    SDL_SetWindowBordered(g_screen.window, SDL_FALSE);
    if (g_screen.desktop.wm_full_screen) {
      AskFullScreen(g_screen.window, {.full_screen = true, .shown = true});
    } else {
      const SDL_Rect bounds = DisplayBounds(SDL_GetWindowDisplayIndex(g_screen.window));
      SDL_SetWindowPosition(g_screen.window, bounds.x, bounds.y);
      SDL_SetWindowSize(g_screen.window, bounds.w, bounds.h);
    }
  } else {
    if (g_screen.desktop.wm_full_screen)
      AskFullScreen(g_screen.window, {.full_screen = false, .shown = true});
    const int display = std::max(SDL_GetWindowDisplayIndex(g_screen.window), 0);
    const Size size = WindowSizeFor(g_screen.picture_size);
    SDL_SetWindowBordered(g_screen.window, SDL_TRUE);
    SDL_SetWindowSize(g_screen.window, size.width, size.height);
    SDL_SetWindowPosition(g_screen.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  ApplyCursor();
  g_screen.dirty = true;
}

}  // namespace pc::window
