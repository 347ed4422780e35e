// SPDX-License-Identifier: MIT
// Drawing through an SDL renderer: each new picture is converted through
// the palette into the frame texture, enlarged by the smallest whole factor
// that reaches the output (sharp pixels) in the stage texture, and that is
// stretched smoothly into the letterboxed rectangle.
#include "pc/window/screen_renderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pc::window {
namespace {

// Holds everything this painter keeps between calls, in the single g_renderer that its functions
// share. StartRenderer must come first, then a Resize that succeeds, and only then Show, which
// compares the new picture with the last one, converts it into the frame texture and calls Draw.
// Redraw goes straight to Draw, since the frame texture still holds the last picture. Drop frees
// it all and leaves the state empty for the next window.
struct RendererState {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frame = nullptr;  // the picture, one texel per pixel
  SDL_Texture* stage = nullptr;  // the picture enlarged by whole factors
  Size frame_size{0, 0};
  Size stage_size{0, 0};
  bool targets = false;  // the renderer can draw into a texture
  int max_texture = 4096;
  std::vector<uint8_t> shown;  // the pixels last drawn
  uint8_t shown_palette[768] = {};
};
RendererState g_renderer;

// The remembered pixels become zeros, which is not what the new texture holds, so the first Show
// after this must be called with whole set. If no texture can be made, frame stays null and Redraw
// then reports false.
bool Resize(Size picture) {
  g_renderer.shown.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  if (g_renderer.frame) SDL_DestroyTexture(g_renderer.frame);
  g_renderer.frame = SDL_CreateTexture(g_renderer.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
  if (!g_renderer.frame) return false;
  SDL_SetTextureScaleMode(g_renderer.frame, SDL_ScaleModeNearest);
  g_renderer.frame_size = picture;
  return true;
}

// The intermediate texture for the current output size; null when the
// picture goes straight to the window (no enlargement needed or possible).
SDL_Texture* StageFor(Rect target) {
  if (!g_renderer.targets) return nullptr;
  // For a 320x200 picture and a 960x720 target the factors are 3 and 4, so the stage is 960x800
  // and the last stretch only shrinks its height.
  const Size want = IntegerStage(g_renderer.frame_size, {target.width, target.height},
                                 std::min(g_renderer.max_texture, 8192));
  if (want.width == g_renderer.frame_size.width && want.height == g_renderer.frame_size.height) {
    return nullptr;
  }
  if (g_renderer.stage && want.width == g_renderer.stage_size.width &&
      want.height == g_renderer.stage_size.height) {
    return g_renderer.stage;
  }
  if (g_renderer.stage) SDL_DestroyTexture(g_renderer.stage);
  g_renderer.stage = SDL_CreateTexture(g_renderer.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, want.width, want.height);
  // After a failure the size is zero and the result null, so Draw uses the frame directly and the
  // next Draw tries again.
  g_renderer.stage_size = g_renderer.stage ? want : Size{0, 0};
  if (g_renderer.stage) SDL_SetTextureScaleMode(g_renderer.stage, SDL_ScaleModeLinear);
  return g_renderer.stage;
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
  if (SDL_LockTexture(g_renderer.frame, nullptr, &texels, &pitch) != 0) return;
  const uint8_t* source = picture.pixels;
  for (int y = 0; y < picture.height; ++y) {
    // The pitch is in bytes and may exceed four times the width, so each row is found by byte
    // offset before the cast. The source rows are packed without gaps.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) +
                                            static_cast<ptrdiff_t>(y) * pitch);
    for (int x = 0; x < picture.width; ++x) row[x] = colours[source[x]];
    source += picture.width;
  }
  SDL_UnlockTexture(g_renderer.frame);
}

void Draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(g_renderer.renderer, &width, &height);
  const Rect target = PictureRect({width, height});
  SDL_Texture* stage = StageFor(target);
  SDL_Texture* final_texture = g_renderer.frame;
  // Without a stage, or if it cannot be made the target, the frame itself is stretched. The target
  // must return to the window before the clear below.
  if (stage && SDL_SetRenderTarget(g_renderer.renderer, stage) == 0) {
    SDL_RenderCopy(g_renderer.renderer, g_renderer.frame, nullptr, nullptr);
    SDL_SetRenderTarget(g_renderer.renderer, nullptr);
    final_texture = stage;
  }
  SDL_SetRenderDrawColor(g_renderer.renderer, 0, 0, 0, 255);
  // The clear paints the bars: a 1920x1080 output gets a 1440x1080 picture at x = 240.
  SDL_RenderClear(g_renderer.renderer);
  const SDL_Rect where{target.x, target.y, target.width, target.height};
  SDL_RenderCopy(g_renderer.renderer, final_texture, nullptr, &where);
  SDL_RenderPresent(g_renderer.renderer);
}

bool Show(const detail::Picture& picture, bool whole) {
  const size_t count = g_renderer.shown.size();
  // Equal pixels can still look different under a new palette, so both are compared. The byte
  // count comes from Resize, so the picture must have that size.
  const bool palette_changed =
      std::memcmp(g_renderer.shown_palette, picture.palette, sizeof g_renderer.shown_palette) != 0;
  if (!whole && !palette_changed &&
      std::memcmp(g_renderer.shown.data(), picture.pixels, count) == 0) {
    return false;  // the same picture: nothing to do
  }
  std::memcpy(g_renderer.shown.data(), picture.pixels, count);
  std::memcpy(g_renderer.shown_palette, picture.palette, sizeof g_renderer.shown_palette);
  Convert(picture);
  Draw();
  return true;
}

bool Redraw() {
  if (!g_renderer.frame) return false;
  Draw();
  return true;
}

void Shown() {}
// Nothing to wait for: this painter starts no threads of its own.
void Settle() {}

// Textures go before the renderer, because destroying a renderer frees its textures too.
void Drop() {
  if (g_renderer.stage) SDL_DestroyTexture(g_renderer.stage);
  if (g_renderer.frame) SDL_DestroyTexture(g_renderer.frame);
  if (g_renderer.renderer) SDL_DestroyRenderer(g_renderer.renderer);
  g_renderer = RendererState{};
}

constexpr ScreenPainter kRendererPainter = {
    .Resize = Resize,
    .Show = Show,
    .Redraw = Redraw,
    .Shown = Shown,
    .Settle = Settle,
    .Drop = Drop,
};

}  // namespace

const ScreenPainter* StartRenderer(SDL_Renderer* renderer) {
  g_renderer.renderer = renderer;
  // Zeroed first, so a failed query means no stage and the 4096 limit.
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  g_renderer.targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  g_renderer.max_texture = info.max_texture_width > 0 ? info.max_texture_width : 4096;
  return &kRendererPainter;
}

}  // namespace pc::window
