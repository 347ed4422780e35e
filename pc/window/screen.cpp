// The picture on the host's screen through an SDL renderer: 32-bit colour in
// a streaming texture, enlarged by whole factors into a second texture (sharp
// pixels), then stretched smoothly into the largest 4:3 rectangle of the
// window, with black bars (letterboxing in full screen).
#include "pc/window/screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pc/backend.h"
#include "pc/window/layout.h"

namespace pc::window {
namespace {

struct ScreenState {
  bool started = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frame = nullptr;  // the picture, one texel per pixel
  SDL_Texture* stage = nullptr;  // the picture enlarged by whole factors
  Size frame_size{0, 0};
  Size stage_size{0, 0};
  bool targets = false;  // the renderer can draw into a texture
  int max_texture = 4096;
  bool fullscreen = false;
  bool fullscreen_known = false;  // set by the first window, then by Alt+Enter
  bool failed = false;            // no window could be made: the picture goes unseen
  std::vector<uint8_t> shown;     // the pixels last drawn
  uint8_t shown_palette[768] = {};
  bool dirty = true;
  int event_fd = -1;  // the X server connection, when the window is on X11
};
ScreenState screen;

uint8_t EightBit(uint8_t six) {
  return static_cast<uint8_t>(((six & 63) * 255 + 31) / 63);
}

void DestroyWindow() {
  if (screen.stage) SDL_DestroyTexture(screen.stage);
  if (screen.frame) SDL_DestroyTexture(screen.frame);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  if (screen.window) SDL_DestroyWindow(screen.window);
  screen.stage = screen.frame = nullptr;
  screen.renderer = nullptr;
  screen.window = nullptr;
  screen.frame_size = screen.stage_size = {0, 0};
  screen.shown.clear();
  // Events of the window that is gone must not reach the next one.
  if (screen.started) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

Size UsableBounds() {
  SDL_Rect bounds{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) bounds = {0, 0, 1024, 768};
  return {bounds.w, bounds.h};
}

Size WindowSizeFor(int picture_width) {
  const int chosen = detail::GetWindowSettings().scale;
  if (chosen > 0) return WindowSize(picture_width, chosen);
  return DefaultWindowSize(picture_width, UsableBounds());
}

void ApplyCursor() {
  SDL_ShowCursor(screen.fullscreen ? SDL_DISABLE : SDL_ENABLE);
}

bool CreateWindow(Size picture) {
  const detail::WindowSettings& settings = detail::GetWindowSettings();
  if (!screen.fullscreen_known) screen.fullscreen = settings.fullscreen;
  screen.fullscreen_known = true;
  const Size size = WindowSizeFor(picture.width);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (screen.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  screen.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (!screen.window) return false;
  // No vertical-blank wait: the machine keeps its own 70 Hz time.
  screen.renderer = SDL_CreateRenderer(screen.window, -1, 0);
  if (!screen.renderer)
    screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
  if (!screen.renderer) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(screen.renderer, &info);
  screen.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  screen.max_texture = info.max_texture_width > 0 ? info.max_texture_width : 4096;
  ApplyCursor();
  screen.event_fd = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (SDL_GetWindowWMInfo(screen.window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
    screen.event_fd = ConnectionNumber(wm.info.x11.display);
  }
#endif
  return true;
}

bool MakeFrameTexture(Size picture) {
  if (screen.frame) SDL_DestroyTexture(screen.frame);
  screen.frame = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
  if (!screen.frame) return false;
  SDL_SetTextureScaleMode(screen.frame, SDL_ScaleModeNearest);
  screen.frame_size = picture;
  screen.shown.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  return true;
}

// The intermediate texture for the current output size; null when the
// picture goes straight to the window (no enlargement needed or possible).
SDL_Texture* StageFor(Rect target) {
  if (!screen.targets) return nullptr;
  const Size want = IntegerStage(screen.frame_size, {target.width, target.height},
                                 std::min(screen.max_texture, 8192));
  if (want.width == screen.frame_size.width && want.height == screen.frame_size.height) {
    return nullptr;
  }
  if (screen.stage && want.width == screen.stage_size.width &&
      want.height == screen.stage_size.height) {
    return screen.stage;
  }
  if (screen.stage) SDL_DestroyTexture(screen.stage);
  screen.stage = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_TARGET, want.width, want.height);
  screen.stage_size = screen.stage ? want : Size{0, 0};
  if (screen.stage) SDL_SetTextureScaleMode(screen.stage, SDL_ScaleModeLinear);
  return screen.stage;
}

void Convert(const detail::Picture& picture) {
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = picture.palette + i * 3;
    colours[i] = 0xFF000000U | static_cast<uint32_t>(EightBit(rgb[0])) << 16 |
                 static_cast<uint32_t>(EightBit(rgb[1])) << 8 | EightBit(rgb[2]);
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(screen.frame, nullptr, &texels, &pitch) != 0) return;
  const uint8_t* source = picture.pixels;
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) +
                                            static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < picture.width; ++x) row[x] = colours[source[x]];
    source += picture.width;
  }
  SDL_UnlockTexture(screen.frame);
}

void Draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(screen.renderer, &width, &height);
  const Rect target = PictureRect({width, height});
  SDL_Texture* stage = StageFor(target);
  SDL_Texture* final_texture = screen.frame;
  if (stage && SDL_SetRenderTarget(screen.renderer, stage) == 0) {
    SDL_RenderCopy(screen.renderer, screen.frame, nullptr, nullptr);
    SDL_SetRenderTarget(screen.renderer, nullptr);
    final_texture = stage;
  }
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);
  const SDL_Rect where{target.x, target.y, target.width, target.height};
  SDL_RenderCopy(screen.renderer, final_texture, nullptr, &where);
  SDL_RenderPresent(screen.renderer);
  screen.dirty = false;
}

}  // namespace

bool ScreenStart() {
  // Without a display server the only video drivers left draw nowhere; the
  // PC then has no display adapter. SDL_VIDEODRIVER still picks any driver.
  const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT and SIGTERM are the layer's
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!chosen && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_StopTextInput();  // keys come as key events; no input method in between
  // Events the PC has no use for should not even wake a sleep.
  for (Uint32 type :
       {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL, SDL_TEXTINPUT,
        SDL_TEXTEDITING, SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  screen.started = true;
  return true;
}

void ScreenStop() {
  DestroyWindow();
  if (screen.started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  screen.started = false;
}

void ScreenShow(const detail::Picture& picture) {
  if (!screen.started) return;
  if (picture.width <= 0 || picture.height <= 0 || !picture.pixels) {
    DestroyWindow();
    return;
  }
  const Size size{picture.width, picture.height};
  if (!screen.window) {
    if (screen.failed) return;
    if (!CreateWindow(size)) {
      std::fprintf(stderr, "pc: no window: %s\n", SDL_GetError());
      DestroyWindow();
      screen.failed = true;  // not again at every retrace
      return;
    }
    screen.dirty = true;
  }
  if (size.width != screen.frame_size.width || size.height != screen.frame_size.height) {
    if (screen.frame_size.width != 0 && !screen.fullscreen) {
      const Size window = WindowSizeFor(size.width);
      SDL_SetWindowSize(screen.window, window.width, window.height);
    }
    if (!MakeFrameTexture(size)) return;
    screen.dirty = true;
  }
  const size_t count = screen.shown.size();
  if (!screen.dirty && std::memcmp(screen.shown.data(), picture.pixels, count) == 0 &&
      std::memcmp(screen.shown_palette, picture.palette, sizeof screen.shown_palette) == 0) {
    return;  // the same picture: nothing to do
  }
  std::memcpy(screen.shown.data(), picture.pixels, count);
  std::memcpy(screen.shown_palette, picture.palette, sizeof screen.shown_palette);
  Convert(picture);
  Draw();
}

bool ScreenIsOpen() {
  return screen.window != nullptr;
}

int ScreenEventDescriptor() {
  return screen.window ? screen.event_fd : -1;
}

uint32_t ScreenWindowId() {
  return screen.window ? SDL_GetWindowID(screen.window) : 0;
}

void ScreenRedraw() {
  if (screen.window && screen.frame) Draw();
}

void ScreenToggleFullscreen() {
  if (!screen.window) return;
  screen.fullscreen = !screen.fullscreen;
  SDL_SetWindowFullscreen(screen.window, screen.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  ApplyCursor();
  screen.dirty = true;
}

}  // namespace pc::window
