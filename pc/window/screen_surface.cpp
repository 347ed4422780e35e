// SPDX-License-Identifier: MIT
// Drawing straight into the window's surface, where the only renderer would
// draw on the processor anyway (SDL's own, or a software OpenGL): the
// picture is scaled into the surface by the backend and only the rectangle
// that changed is sent to the display. A game moves a few small things a
// frame, and a whole-window stretch and transfer at every retrace would cost
// most of a core. On X the surface is the backend's own, in memory shared
// with the server (screen_shm).
#include "pc/window/screen_surface.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "pc/platform.h"
#include "pc/window/screen_shm.h"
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
  bool Launch(std::function<void()> work) {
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

struct SurfaceState {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;   // the window's; it (or `shared`) owns it
  SharedSurface* shared = nullptr;  // on X, in place of SDL's window surface
  // Touches a new surface's pages while the program goes on (see WarmSurface).
  Helper warming;
  bool black_behind = false;  // the window system fills the window black where nothing is drawn
  // With black_behind: whether the bars around the picture are black in the
  // window. They are when the window was cleared at the start; a resize may
  // leave the old picture's pixels where the new bars are (the server keeps
  // what it can), so after one the bars are drawn and sent once.
  bool bars_black = false;
  Size sent_size{0, 0};  // the surface size the window last got a picture for
  Size picture_size{0, 0};
  std::vector<uint8_t> shown;  // the pixels last drawn
  uint8_t shown_palette[768] = {};
  // What each output column and row of the 4:3 rectangle takes from the
  // picture, for the surface they were made for.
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
SurfaceState g_surface;

// The kernel hands a new surface's memory over page by page at its first
// touch, which for a large screen costs a fifth of the time to the first
// picture (some 5 us a page): a helper thread takes those faults while the
// program is still decoding. Its stores (zeros) land before anything is
// drawn, and the helper is joined before the surface is used or let go.
void WarmSurface(SDL_Surface* surface) {
  auto* bytes = static_cast<volatile uint8_t*>(surface->pixels);
  const size_t size = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
  const size_t step = detail::MemoryPageSize();
  g_surface.warming.Launch([bytes, size, step] {
    for (size_t at = 0; at < size; at += step) bytes[at] = 0;
  });
}

// The surface that the direct path draws into, for the window's size now:
// the shared one where there is one (made again when the window changed
// size), else SDL's.
SDL_Surface* WindowSurface() {
  if (g_surface.shared) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(g_surface.window, &width, &height);
    SDL_Surface* pixels = SharedPixels(g_surface.shared);
    if (pixels->w == width && pixels->h == height) return pixels;
    FreeShared(g_surface.shared);
    g_surface.surface = nullptr;  // it was that one
    g_surface.shared = MakeSharedSurface(g_surface.window);
    if (g_surface.shared) return SharedPixels(g_surface.shared);
  }
  return SDL_GetWindowSurface(g_surface.window);
}

// Sends `rect` of the surface to the window and waits until it is there.
void SendSurface(const SDL_Rect& rect) {
  if (g_surface.shared) {
    SendShared(g_surface.shared, rect, true);
  } else {
    SDL_UpdateWindowSurfaceRects(g_surface.window, &rect, 1);
  }
}

bool UseSurface() {
  g_surface.shared = MakeSharedSurface(g_surface.window);
  SDL_Surface* surface = WindowSurface();
  if (!surface || surface->format->BytesPerPixel != 4) {
    FreeShared(g_surface.shared);
    g_surface.shared = nullptr;
    return false;
  }
  WarmSurface(surface);
  return true;
}

// Each output position of `length` samples the sharp enlargement (the
// picture times the smallest whole factor reaching the output) at its centre,
// blending the two nearest enlarged pixels: the same smooth stretch as the
// renderer's, and an exact copy when the output is a whole multiple.
std::vector<SurfaceState::Tap> Taps(int picture, int stage, int length) {
  std::vector<SurfaceState::Tap> taps(static_cast<size_t>(std::max(length, 0)));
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
  const uint8_t* source = pixels + static_cast<size_t>(row) * g_surface.picture_size.width;
  for (int x = left; x < right; ++x) {
    const SurfaceState::Tap& column = g_surface.columns[static_cast<size_t>(x)];
    out[x - left] = Blend(g_surface.colours[source[column.first]],
                          g_surface.colours[source[column.second]], column.weight);
  }
}

// Draws output rows [top, bottom) and columns [left, right) of the rectangle
// with the two line buffers `lines`: each picture row is stretched across
// once, and output rows blend the two stretched rows above and below them.
void DrawRows(const uint8_t* pixels, int top, int bottom, int left, int right,
              std::vector<uint32_t>* lines) {
  SDL_Surface* surface = g_surface.surface;
  const size_t span = static_cast<size_t>(std::max(right - left, 0));
  lines[0].resize(span);
  lines[1].resize(span);
  uint32_t* upper = lines[0].data();
  uint32_t* lower = lines[1].data();
  int upper_row = -1, lower_row = -1;  // the picture rows they hold
  for (int y = top; y < bottom; ++y) {
    const SurfaceState::Tap& row = g_surface.rows[static_cast<size_t>(y)];
    if (row.first != upper_row) {
      if (row.first == lower_row) {
        std::swap(upper, lower);
        std::swap(upper_row, lower_row);
      } else {
        StretchRow(pixels, row.first, left, right, upper);
        upper_row = row.first;
      }
    }
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                            static_cast<ptrdiff_t>(g_surface.target.y + y) *
                                                surface->pitch) +
                g_surface.target.x + left;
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
    std::vector<uint32_t>* lines = g_surface.lines[band];
    if (!helpers[band].Launch([=] { DrawRows(pixels, from, to, left, right, lines); })) {
      DrawRows(pixels, from, to, left, right, lines);
    }
  }
  DrawRows(pixels, top, top + height / bands, left, right, g_surface.lines[0]);
  for (Helper& helper : helpers) helper.Join();
}

// The first and last output position whose taps read picture positions in
// [first, last]; false when none does.
bool OutputSpan(const std::vector<SurfaceState::Tap>& taps, int first, int last, int* from,
                int* to) {
  *from = -1;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const SurfaceState::Tap& tap = taps[static_cast<size_t>(i)];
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
  g_surface.warming.Join();
  SDL_Surface* surface = WindowSurface();
  if (!surface || surface->format->BytesPerPixel != 4) return;
  if (g_surface.shared) SettleShared(g_surface.shared);  // the server is done with the old pixels
  if (surface != g_surface.surface || surface->w != g_surface.surface_size.width ||
      surface->h != g_surface.surface_size.height) {
    g_surface.surface = surface;
    g_surface.surface_size = {surface->w, surface->h};
    g_surface.target = PictureRect(g_surface.surface_size);
    const Size stage = IntegerStage(g_surface.picture_size,
                                    {g_surface.target.width, g_surface.target.height}, 8192);
    g_surface.columns = Taps(g_surface.picture_size.width, stage.width, g_surface.target.width);
    g_surface.rows = Taps(g_surface.picture_size.height, stage.height, g_surface.target.height);
    whole = true;
    if (g_surface.sent_size.width != 0 &&
        (g_surface.sent_size.width != surface->w || g_surface.sent_size.height != surface->h)) {
      g_surface.bars_black = false;
    }
  }
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = palette + i * 3;
    g_surface.colours[i] =
        SDL_MapRGB(surface->format, detail::EightBitComponent(rgb[0]),
                   detail::EightBitComponent(rgb[1]), detail::EightBitComponent(rgb[2]));
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // Where the window's own background is black, the bars around the picture
  // are the window system's: neither drawn into the surface nor sent.
  const SDL_Rect picture_area{g_surface.target.x, g_surface.target.y, g_surface.target.width,
                              g_surface.target.height};
  const bool bars_behind = g_surface.black_behind && g_surface.bars_black;
  SDL_Rect update = bars_behind ? picture_area : SDL_Rect{0, 0, surface->w, surface->h};
  if (whole && !bars_behind) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  const size_t count =
      static_cast<size_t>(g_surface.picture_size.width) * g_surface.picture_size.height;
  if (whole && std::memcmp(pixels, pixels + 1, count - 1) == 0) {
    // One colour throughout (the cleared screen of a mode set): no stretch.
    SDL_FillRect(surface, &picture_area, g_surface.colours[pixels[0]]);
  } else if (whole) {
    DrawDirect(pixels, 0, g_surface.target.height, 0, g_surface.target.width);
  } else {
    int top = 0, bottom = 0, left = 0, right = 0;
    if (!OutputSpan(g_surface.rows, changed.y, changed.y + changed.height - 1, &top, &bottom) ||
        !OutputSpan(g_surface.columns, changed.x, changed.x + changed.width - 1, &left, &right)) {
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      return;
    }
    DrawDirect(pixels, top, bottom, left, right);
    update = {g_surface.target.x + left, g_surface.target.y + top, right - left, bottom - top};
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SendSurface(update);
  g_surface.sent_size = {surface->w, surface->h};
  if (whole) g_surface.bars_black = true;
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
  if (!g_surface.black_behind || g_surface.surface || count == 0) return false;
  if (std::memcmp(pixels, pixels + 1, count - 1) != 0) return false;
  const uint8_t* rgb = palette + pixels[0] * 3;
  return ((rgb[0] | rgb[1] | rgb[2]) & 63) == 0;
}

bool Resize(Size picture) {
  g_surface.shown.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  g_surface.picture_size = picture;
  g_surface.surface_size = {0, 0};  // the taps are for the old picture
  return true;
}

bool Show(const detail::Picture& picture, bool whole) {
  const Size size{picture.width, picture.height};
  const size_t count = g_surface.shown.size();
  const bool palette_changed =
      std::memcmp(g_surface.shown_palette, picture.palette, sizeof g_surface.shown_palette) != 0;
  const Rect changed = ChangedRect(g_surface.shown.data(), picture.pixels, size);
  if (!whole && !palette_changed && changed.width == 0) return false;
  std::memcpy(g_surface.shown.data(), picture.pixels, count);
  std::memcpy(g_surface.shown_palette, picture.palette, sizeof g_surface.shown_palette);
  if (ShownByBackground(g_surface.shown.data(), count, g_surface.shown_palette)) return false;
  PresentDirect(g_surface.shown.data(), g_surface.shown_palette, changed, whole || palette_changed);
  return true;
}

bool Redraw() {
  if (g_surface.black_behind && !g_surface.surface) return false;  // the background is all
  if (g_surface.shown.empty()) return false;
  // Uncovered only: the surface still holds the picture, the window lost it.
  g_surface.warming.Join();
  SDL_Surface* surface = WindowSurface();
  if (surface && surface == g_surface.surface && surface->w == g_surface.surface_size.width &&
      surface->h == g_surface.surface_size.height) {
    const SDL_Rect picture_area{g_surface.target.x, g_surface.target.y, g_surface.target.width,
                                g_surface.target.height};
    SendSurface(g_surface.black_behind ? picture_area : SDL_Rect{0, 0, surface->w, surface->h});
    return false;
  }
  PresentDirect(g_surface.shown.data(), g_surface.shown_palette, {0, 0, 0, 0}, true);
  return false;
}

void Shown() {
  if (!g_surface.shared || !g_surface.black_behind) return;
  // Black, as the window already is: only for the server to touch its side
  // of the memory now, not on the way to the first picture.
  const SDL_Surface* pixels = SharedPixels(g_surface.shared);
  const Rect area = PictureRect({pixels->w, pixels->h});
  SendShared(g_surface.shared, {area.x, area.y, area.width, area.height}, false);
}

void Settle() {
  g_surface.warming.Join();
}

void Drop() {
  g_surface.warming.Join();
  FreeShared(g_surface.shared);
  g_surface.shared = nullptr;
  g_surface.window = nullptr;
  g_surface.surface = nullptr;
  g_surface.surface_size = {0, 0};
  g_surface.picture_size = {0, 0};
  g_surface.shown.clear();
  g_surface.black_behind = false;
  g_surface.bars_black = false;
  g_surface.sent_size = {0, 0};
}

constexpr ScreenPainter kSurfacePainter = {
    .Resize = Resize,
    .Show = Show,
    .Redraw = Redraw,
    .Shown = Shown,
    .Settle = Settle,
    .Drop = Drop,
};

}  // namespace

const ScreenPainter* StartSurface(SDL_Window* window) {
  g_surface.window = window;
  if (!UseSurface()) {
    g_surface.window = nullptr;
    return nullptr;
  }
  g_surface.black_behind = PaintBlackBehind(window);
  g_surface.bars_black = g_surface.black_behind;
  return &kSurfacePainter;
}

}  // namespace pc::window
