// The picture on the host's screen, in the largest 4:3 rectangle of the
// window with black bars (letterboxing in full screen), enlarged by whole
// factors (sharp pixels) and then stretched smoothly to the rectangle.
// Where the only renderer would draw in software anyway (SDL's own, or a
// software OpenGL), the picture is scaled straight into the window's surface
// and only the rectangle that changed is sent to the display: a game moves a
// few small things a frame, and a whole-window stretch and transfer at every
// retrace would cost most of a core. Elsewhere an SDL renderer does it: a
// streaming texture, enlarged into a second texture, stretched on the GPU.
// On X the backend also makes full screen itself and keeps the window's
// pixels in memory shared with the server (screen_x11, screen_shm).
#include "pc/window/screen.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "pc/host.h"
#include "pc/video.h"
#include "pc/window/layout.h"
#include "pc/window/screen_shm.h"
#include "pc/window/screen_start.h"
#include "pc/window/screen_x11.h"

namespace pc::window {
namespace {

// A stretch of this many output pixels or more is shared out between up to
// kBands threads, each drawing its own band of rows.
constexpr long kSharedStretch = 256 * 1024;
constexpr int kBands = 4;

// A thread that is always joined, at the latest when the program ends.
struct Helper {
  std::thread thread;
  // False, and nothing started, where the system gives no thread (then the
  // caller does the work itself).
  bool Start(std::function<void()> work) {
    try {
      thread = std::thread(std::move(work));
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }
  void Join() {
    if (thread.joinable()) thread.join();
  }
  ~Helper() { Join(); }
};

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
  X11Desktop desktop;             // asked at the start, while the program waits anyway
  bool cursor_due = false;        // the window's pointer is still to be shown or hidden
  bool black_behind = false;      // the window system fills the window black where nothing is drawn
  std::vector<uint8_t> shown;     // the pixels last drawn
  uint8_t shown_palette[768] = {};
  bool dirty = true;
  int event_fd = -1;  // the X server connection, when the window is on X11
  // The direct path (no renderer): what each output column and row of the
  // 4:3 rectangle takes from the picture, for the surface they were made for.
  bool direct = false;
  SDL_Surface* surface = nullptr;   // the window's; it (or `shared`) owns it
  SharedSurface* shared = nullptr;  // on X, in place of SDL's window surface
  // Touches a new surface's pages while the program goes on (see WarmSurface).
  Helper warming;
  Size surface_size{0, 0};
  Rect target{0, 0, 0, 0};
  struct Tap {
    int first, second;  // picture column (row) pair blended
    unsigned weight;    // of `second`, out of 256
  };
  std::vector<Tap> columns, rows;
  // Per band of a shared-out stretch: two picture rows, stretched across.
  std::vector<uint32_t> lines[kBands][2];
  uint32_t colours[256] = {};  // the palette in the surface's format
};
ScreenState screen;

void DestroyWindow() {
  screen.warming.Join();
  FreeShared(screen.shared);
  screen.shared = nullptr;
  if (screen.stage) SDL_DestroyTexture(screen.stage);
  if (screen.frame) SDL_DestroyTexture(screen.frame);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  if (screen.window) SDL_DestroyWindow(screen.window);
  screen.stage = screen.frame = nullptr;
  screen.renderer = nullptr;
  screen.window = nullptr;
  screen.frame_size = screen.stage_size = {0, 0};
  screen.shown.clear();
  screen.direct = false;
  screen.surface = nullptr;
  screen.surface_size = {0, 0};
  screen.black_behind = false;
  // Events of the window that is gone must not reach the next one.
  if (screen.started) {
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

Size WindowSizeFor(int picture_width) {
  const int chosen = detail::GetWindowSettings().scale;
  if (chosen > 0) return WindowSize(picture_width, chosen);
  return DefaultWindowSize(picture_width, UsableBounds());
}

void ApplyCursor() {
  SDL_ShowCursor(screen.fullscreen ? SDL_DISABLE : SDL_ENABLE);
  screen.cursor_due = false;
}

void ApplyCursorWhenDue() {
  if (screen.cursor_due) ApplyCursor();
}

// The kernel hands a new surface's memory over page by page at its first
// touch, which for a large screen costs a fifth of the time to the first
// picture (some 5 us a page): a helper thread takes those faults while the
// program is still decoding. Its stores (zeros) land before anything is
// drawn, and the helper is joined before the surface is used or let go.
void WarmSurface(SDL_Surface* surface) {
  auto* bytes = static_cast<volatile uint8_t*>(surface->pixels);
  const size_t size = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
  const long page = sysconf(_SC_PAGESIZE);
  const size_t step = page > 0 ? static_cast<size_t>(page) : 4096;
  screen.warming.Start([bytes, size, step] {
    for (size_t at = 0; at < size; at += step) bytes[at] = 0;
  });
}

// The surface that the direct path draws into, for the window's size now:
// the shared one where there is one (made again when the window changed
// size), else SDL's.
SDL_Surface* WindowSurface() {
  if (screen.shared) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(screen.window, &width, &height);
    SDL_Surface* pixels = SharedPixels(screen.shared);
    if (pixels->w == width && pixels->h == height) return pixels;
    FreeShared(screen.shared);
    screen.surface = nullptr;  // it was that one
    screen.shared = MakeSharedSurface(screen.window);
    if (screen.shared) return SharedPixels(screen.shared);
  }
  return SDL_GetWindowSurface(screen.window);
}

// Sends `rect` of the surface to the window and waits until it is there.
void SendSurface(const SDL_Rect& rect) {
  if (screen.shared) {
    SendShared(screen.shared, rect, true);
  } else {
    SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1);
  }
}

bool UseSurface() {
  screen.shared = MakeSharedSurface(screen.window);
  SDL_Surface* surface = WindowSurface();
  if (!surface || surface->format->BytesPerPixel != 4) {
    FreeShared(screen.shared);
    screen.shared = nullptr;
    return false;
  }
  WarmSurface(surface);
  return true;
}

// The renderer, or none where drawing straight into the window's surface
// does the same work with less of it. False when neither can be had.
bool MakeRenderer() {
  screen.renderer = ChooseRenderer(screen.window, screen.desktop.gl_may_be_fast);
  if (!screen.renderer) {
    screen.direct = UseSurface();
    if (!screen.direct) {
      screen.renderer = SDL_CreateRenderer(screen.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!screen.direct && !screen.renderer) return false;
  }
  if (!screen.direct) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen.renderer, &info);
    screen.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    screen.max_texture = info.max_texture_width > 0 ? info.max_texture_width : 4096;
  }
  return true;
}

bool CreateWindow(Size picture) {
  const detail::WindowSettings& settings = detail::GetWindowSettings();
  if (!screen.fullscreen_known) screen.fullscreen = settings.fullscreen;
  screen.fullscreen_known = true;
  const Size size = WindowSizeFor(picture.width);
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height};
  // On X the backend makes full screen itself: a borderless window of the
  // display's size, which a window manager is asked to keep full screen.
  // SDL's own full screen waits for a manager's answer (a bare server gives
  // none) and draws for the size it asked for, whatever it got.
  const bool own_full_screen = screen.fullscreen && screen.desktop.x11;
  if (own_full_screen) {
    place = DisplayBounds(0);
    flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  } else if (screen.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  screen.window =
      SDL_CreateWindow(settings.title.c_str(), place.x, place.y, place.w, place.h, flags);
  if (!screen.window) return false;
  if (!MakeRenderer()) return false;  // (a GL renderer may have made the window again)
  screen.black_behind = screen.direct && PaintBlackBehind(screen.window);
  if (own_full_screen) {
    if (screen.desktop.wm_full_screen) AskFullScreen(screen.window, true, false);
    SDL_ShowWindow(screen.window);
  }
  if (screen.shared && screen.black_behind) {
    // Black, as the window already is: only for the server to touch its
    // side of the memory now, not on the way to the first picture.
    const Rect area = PictureRect({SharedPixels(screen.shared)->w, SharedPixels(screen.shared)->h});
    SendShared(screen.shared, {area.x, area.y, area.width, area.height}, false);
  }
  // Hiding the pointer makes X look for a themed replacement of the blank
  // cursor in the icon themes' files: after the first picture, not before.
  screen.cursor_due = true;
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
  screen.shown.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  if (screen.direct) {
    screen.frame_size = picture;
    screen.surface_size = {0, 0};  // the taps are for the old picture
    return true;
  }
  if (screen.frame) SDL_DestroyTexture(screen.frame);
  screen.frame = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
  if (!screen.frame) return false;
  SDL_SetTextureScaleMode(screen.frame, SDL_ScaleModeNearest);
  screen.frame_size = picture;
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
    colours[i] = 0xFF000000U | static_cast<uint32_t>(detail::EightBitComponent(rgb[0])) << 16 |
                 static_cast<uint32_t>(detail::EightBitComponent(rgb[1])) << 8 |
                 detail::EightBitComponent(rgb[2]);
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

// Each output position of `length` samples the sharp enlargement (the
// picture times the smallest whole factor reaching the output) at its centre,
// blending the two nearest enlarged pixels: the same smooth stretch as the
// renderer's, and an exact copy when the output is a whole multiple.
std::vector<ScreenState::Tap> Taps(int picture, int stage, int length) {
  std::vector<ScreenState::Tap> taps(static_cast<size_t>(std::max(length, 0)));
  const int factor = std::max(1, stage / std::max(picture, 1));
  for (int i = 0; i < length; ++i) {
    // In 1/256 of an enlarged pixel, from the first one's centre.
    const long long at = std::max(0LL, ((2LL * i + 1) * stage * 256 / (2LL * length)) - 128);
    const int first = static_cast<int>(at >> 8);
    const int second = std::min(first + 1, stage - 1);
    const int a = std::min(first / factor, picture - 1), b = std::min(second / factor, picture - 1);
    taps[static_cast<size_t>(i)] = {a, b, a == b ? 0U : static_cast<unsigned>(at & 255)};
  }
  return taps;
}

uint32_t Blend(uint32_t a, uint32_t b, unsigned weight) {
  if (weight == 0) return a;
  const uint32_t keep = 256 - weight;
  const uint32_t even = ((a & 0x00FF00FFU) * keep + (b & 0x00FF00FFU) * weight) >> 8;
  const uint32_t odd = (((a >> 8) & 0x00FF00FFU) * keep + ((b >> 8) & 0x00FF00FFU) * weight) >> 8;
  return (even & 0x00FF00FFU) | ((odd & 0x00FF00FFU) << 8);
}

// Output columns [left, right) of picture row `row`, stretched across.
void StretchRow(const uint8_t* pixels, int row, int left, int right, uint32_t* out) {
  const uint8_t* source = pixels + static_cast<size_t>(row) * screen.frame_size.width;
  for (int x = left; x < right; ++x) {
    const ScreenState::Tap& column = screen.columns[static_cast<size_t>(x)];
    out[x - left] = Blend(screen.colours[source[column.first]],
                          screen.colours[source[column.second]], column.weight);
  }
}

// Draws output rows [top, bottom) and columns [left, right) of the rectangle
// with the two line buffers `lines`: each picture row is stretched across
// once, and output rows blend the two stretched rows above and below them.
void DrawRows(const uint8_t* pixels, int top, int bottom, int left, int right,
              std::vector<uint32_t>* lines) {
  SDL_Surface* surface = screen.surface;
  const size_t span = static_cast<size_t>(std::max(right - left, 0));
  lines[0].resize(span);
  lines[1].resize(span);
  uint32_t* upper = lines[0].data();
  uint32_t* lower = lines[1].data();
  int upper_row = -1, lower_row = -1;  // the picture rows they hold
  for (int y = top; y < bottom; ++y) {
    const ScreenState::Tap& row = screen.rows[static_cast<size_t>(y)];
    if (row.first != upper_row) {
      if (row.first == lower_row) {
        std::swap(upper, lower);
        std::swap(upper_row, lower_row);
      } else {
        StretchRow(pixels, row.first, left, right, upper);
        upper_row = row.first;
      }
    }
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                    static_cast<ptrdiff_t>(screen.target.y + y) * surface->pitch) +
        screen.target.x + left;
    if (row.weight == 0) {
      std::memcpy(out, upper, span * sizeof *out);
      continue;
    }
    if (row.second != lower_row) {
      StretchRow(pixels, row.second, left, right, lower);
      lower_row = row.second;
    }
    for (size_t x = 0; x < span; ++x) out[x] = Blend(upper[x], lower[x], row.weight);
  }
}

// DrawRows, shared out in bands when the stretch is large (a whole picture,
// a palette change): the helpers touch only the surface's pixels, each its
// own rows, and are joined before anything else happens.
void DrawDirect(const uint8_t* pixels, int top, int bottom, int left, int right) {
  const long area = static_cast<long>(bottom - top) * (right - left);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int bands = area >= kSharedStretch ? std::clamp(cores, 1, kBands) : 1;
  Helper helpers[kBands];
  const int height = bottom - top;
  for (int band = 1; band < bands; ++band) {
    const int from = top + height * band / bands, to = top + height * (band + 1) / bands;
    std::vector<uint32_t>* lines = screen.lines[band];
    if (!helpers[band].Start([=] { DrawRows(pixels, from, to, left, right, lines); })) {
      DrawRows(pixels, from, to, left, right, lines);
    }
  }
  DrawRows(pixels, top, top + height / bands, left, right, screen.lines[0]);
  for (Helper& helper : helpers) helper.Join();
}

// The first and last output position whose taps read picture positions in
// [first, last]; false when none does.
bool OutputSpan(const std::vector<ScreenState::Tap>& taps, int first, int last, int* from,
                int* to) {
  *from = -1;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const ScreenState::Tap& tap = taps[static_cast<size_t>(i)];
    if (tap.second >= first && tap.first <= last) {
      if (*from < 0) *from = i;
      *to = i + 1;
    }
  }
  return *from >= 0;
}

// Shows the picture in the window's surface. `changed` is the picture's
// rectangle that differs from what the surface holds (ignored when the whole
// window must be drawn again).
void PresentDirect(const uint8_t* pixels, const uint8_t* palette, Rect changed, bool whole) {
  screen.warming.Join();
  SDL_Surface* surface = WindowSurface();
  if (!surface || surface->format->BytesPerPixel != 4) return;
  if (screen.shared) SettleShared(screen.shared);  // the server is done with the old pixels
  if (surface != screen.surface || surface->w != screen.surface_size.width ||
      surface->h != screen.surface_size.height) {
    screen.surface = surface;
    screen.surface_size = {surface->w, surface->h};
    screen.target = PictureRect(screen.surface_size);
    const Size stage =
        IntegerStage(screen.frame_size, {screen.target.width, screen.target.height}, 8192);
    screen.columns = Taps(screen.frame_size.width, stage.width, screen.target.width);
    screen.rows = Taps(screen.frame_size.height, stage.height, screen.target.height);
    whole = true;
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = palette + i * 3;
    screen.colours[i] =
        SDL_MapRGB(surface->format, detail::EightBitComponent(rgb[0]),
                   detail::EightBitComponent(rgb[1]), detail::EightBitComponent(rgb[2]));
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // Where the window's own background is black, the bars around the picture
  // are the window system's: neither drawn into the surface nor sent.
  const SDL_Rect picture_area{screen.target.x, screen.target.y, screen.target.width,
                              screen.target.height};
  SDL_Rect update = screen.black_behind ? picture_area : SDL_Rect{0, 0, surface->w, surface->h};
  if (whole && !screen.black_behind) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const size_t count = static_cast<size_t>(screen.frame_size.width) * screen.frame_size.height;
  if (whole && std::memcmp(pixels, pixels + 1, count - 1) == 0) {
    // One colour throughout (the cleared screen of a mode set): no stretch.
    SDL_FillRect(surface, &picture_area, screen.colours[pixels[0]]);
  } else if (whole) {
    DrawDirect(pixels, 0, screen.target.height, 0, screen.target.width);
  } else {
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!OutputSpan(screen.rows, changed.y, changed.y + changed.height - 1, &top, &bottom) ||
        !OutputSpan(screen.columns, changed.x, changed.x + changed.width - 1, &left, &right)) {
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      return;
    }
    DrawDirect(pixels, top, bottom, left, right);
    update = {screen.target.x + left, screen.target.y + top, right - left, bottom - top};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SendSurface(update);
}

// The picture's rectangle that differs from `shown` (empty: none).
Rect ChangedRect(const uint8_t* shown, const uint8_t* pixels, Size size) {
  int top = -1, bottom = -1, left = size.width, right = -1;
  for (int y = 0; y < size.height; ++y) {
    const uint8_t* a = shown + static_cast<size_t>(y) * size.width;
    const uint8_t* b = pixels + static_cast<size_t>(y) * size.width;
    if (std::memcmp(a, b, static_cast<size_t>(size.width)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = size.width - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (top < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, bottom - top + 1};
}

// True for the cleared screen of a mode set (one index throughout, black)
// while nothing has been drawn and the window's own background shows black:
// then there is nothing to draw or send until a picture comes.
bool ShownByBackground(const uint8_t* pixels, size_t count, const uint8_t* palette) {
  if (!screen.black_behind || screen.surface || count == 0) return false;
  if (std::memcmp(pixels, pixels + 1, count - 1) != 0) return false;
  const uint8_t* rgb = palette + pixels[0] * 3;
  return ((rgb[0] | rgb[1] | rgb[2]) & 63) == 0;
}

}  // namespace

bool ScreenStart() {
  // Without a display server the only video drivers left draw nowhere; the
  // PC then has no display adapter. SDL_VIDEODRIVER still picks any driver.
  const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosen && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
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
  screen.desktop = DescribeX11Desktop();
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
    screen.warming.Join();  // a new size, a new surface
    if (screen.frame_size.width != 0 && !screen.fullscreen) {
      const Size window = WindowSizeFor(size.width);
      SDL_SetWindowSize(screen.window, window.width, window.height);
    }
    if (!MakeFrameTexture(size)) return;
    screen.dirty = true;
  }
  const size_t count = screen.shown.size();
  const bool palette_changed =
      std::memcmp(screen.shown_palette, picture.palette, sizeof screen.shown_palette) != 0;
  if (screen.direct) {
    const Rect changed = ChangedRect(screen.shown.data(), picture.pixels, size);
    if (!screen.dirty && !palette_changed && changed.width == 0) return;
    std::memcpy(screen.shown.data(), picture.pixels, count);
    std::memcpy(screen.shown_palette, picture.palette, sizeof screen.shown_palette);
    const bool whole = screen.dirty || palette_changed;
    screen.dirty = false;
    if (ShownByBackground(screen.shown.data(), count, screen.shown_palette)) return;
    PresentDirect(screen.shown.data(), screen.shown_palette, changed, whole);
    ApplyCursorWhenDue();
    return;
  }
  if (!screen.dirty && !palette_changed &&
      std::memcmp(screen.shown.data(), picture.pixels, count) == 0) {
    return;  // the same picture: nothing to do
  }
  std::memcpy(screen.shown.data(), picture.pixels, count);
  std::memcpy(screen.shown_palette, picture.palette, sizeof screen.shown_palette);
  Convert(picture);
  Draw();
  ApplyCursorWhenDue();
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
  if (screen.window && screen.black_behind && !screen.surface) return;  // the background is all
  if (screen.window && screen.direct && !screen.shown.empty()) {
    // Uncovered only: the surface still holds the picture, the window lost it.
    screen.warming.Join();
    SDL_Surface* surface = WindowSurface();
    if (surface && surface == screen.surface && surface->w == screen.surface_size.width &&
        surface->h == screen.surface_size.height) {
      const SDL_Rect picture_area{screen.target.x, screen.target.y, screen.target.width,
                                  screen.target.height};
      SendSurface(screen.black_behind ? picture_area : SDL_Rect{0, 0, surface->w, surface->h});
      return;
    }
    PresentDirect(screen.shown.data(), screen.shown_palette, {0, 0, 0, 0}, true);
  } else if (screen.window && screen.frame) {
    Draw();
  }
}

bool ScreenIsFullscreen() {
  return ScreenIsOpen() && screen.fullscreen;
}

void ScreenToggleFullscreen() {
  if (!screen.window) return;
  screen.warming.Join();  // SDL may give the window a new surface
  screen.fullscreen = !screen.fullscreen;
  if (!screen.desktop.x11) {
    SDL_SetWindowFullscreen(screen.window, screen.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  } else if (screen.fullscreen) {
    SDL_SetWindowBordered(screen.window, SDL_FALSE);
    if (screen.desktop.wm_full_screen) {
      AskFullScreen(screen.window, true, true);
    } else {
      const SDL_Rect bounds = DisplayBounds(SDL_GetWindowDisplayIndex(screen.window));
      SDL_SetWindowPosition(screen.window, bounds.x, bounds.y);
      SDL_SetWindowSize(screen.window, bounds.w, bounds.h);
    }
  } else {
    if (screen.desktop.wm_full_screen) AskFullScreen(screen.window, false, true);
    const int display = std::max(SDL_GetWindowDisplayIndex(screen.window), 0);
    const Size size = WindowSizeFor(screen.frame_size.width);
    SDL_SetWindowBordered(screen.window, SDL_TRUE);
    SDL_SetWindowSize(screen.window, size.width, size.height);
    SDL_SetWindowPosition(screen.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
  ApplyCursor();
  screen.dirty = true;
}

}  // namespace pc::window
