// SPDX-License-Identifier: MIT
// The VGA side of the adapter: the BIOS mode calls, the mode 13h frame, the
// DAC palette and what the backends show of them.
#include "pc/video.h"

#include <cstring>

#include "pc/backend.h"
#include "pc/default_palette.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/text_screen.h"

namespace pc {

namespace detail {

namespace {

VideoState g_video;
uint8_t g_display[kDisplayBytes];
uint8_t g_scratch[kWindowBytes];
uint8_t g_palette[256 * 3];

// How far into the memory a pointer handed out could ever have written
// (never less, as a program may keep a pointer across mode sets): past it
// the bytes are still the zeros the program started with, and clearing
// them would only make the system give the program pages it never uses
// (a megabyte at every start).
struct Reach {
  uint32_t display = 0;
  bool scratch = false;
};
Reach g_reach;

void Reached(uint32_t display_bytes) {
  if (display_bytes > g_reach.display) g_reach.display = display_bytes;
}

void LoadDefaultPalette() {
  std::memcpy(g_palette, kDefaultPalette.data(), sizeof g_palette);
}

void ClearDisplayMemory() {
  std::memset(g_display, 0, g_reach.display);
  if (g_reach.scratch) std::memset(g_scratch, 0, sizeof g_scratch);
}

}  // namespace

VideoState& Video() {
  return g_video;
}
uint8_t* DisplayMemory() {
  Reached(kDisplayBytes);
  return g_display;
}
uint8_t* ScratchWindow() {
  g_reach.scratch = true;
  return g_scratch;
}

void FinishModeSet(uint16_t mode, int width, int height) {
  g_video.mode = mode;
  g_video.width = width;
  g_video.height = height;
  g_video.window_base = 0;
  ClearDisplayMemory();
  LoadDefaultPalette();
  if (mode == kTextMode) ResetTextScreen();
  ActiveBackend().Present();
}

void ResetVideo() {
  g_video = VideoState{};
  ClearDisplayMemory();
  LoadDefaultPalette();
}

bool InTextMode() {
  return !AdapterPresent() || g_video.width == 0;
}

Picture VisiblePicture() {
  if (InTextMode()) return Picture{g_display, 0, 0, g_palette};
  return Picture{g_display, g_video.width, g_video.height, g_palette};
}

}  // namespace detail

bool DisplayCombination(uint8_t* active_display) {
  if (!detail::AdapterPresent() || !detail::Adapter().dcc) return false;
  *active_display = 8;  // VGA with an analogue colour display
  return true;
}

uint8_t GetVideoMode() {
  if (!detail::AdapterPresent()) return kTextMode;
  return static_cast<uint8_t>(detail::g_video.mode & 0xFF);
}

void SetVideoMode(uint8_t mode) {
  if (!detail::AdapterPresent()) return;
  if (mode == kVgaMode) {
    detail::FinishModeSet(mode, 320, 200);
  } else if (mode == kTextMode) {
    detail::FinishModeSet(mode, 0, 0);
  }
}

uint8_t* VideoMemory() {
  using detail::g_video;
  if (g_video.mode > 0xFF) {  // a VESA mode: the usable window
    if (g_video.window_base > static_cast<uint32_t>(g_video.width) * g_video.height) {
      return detail::ScratchWindow();
    }
    detail::Reached(g_video.window_base + detail::kWindowBytes);
    return detail::g_display + g_video.window_base;
  }
  detail::Reached(detail::kWindowBytes);
  return detail::g_display;
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  // The DAC keeps the low six bits of each component.
  uint8_t* entry = detail::g_palette + index * 3;
  entry[0] = red & 0x3F;
  entry[1] = green & 0x3F;
  entry[2] = blue & 0x3F;
}

void GetPaletteEntry(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  const uint8_t* entry = detail::g_palette + index * 3;
  *red = entry[0];
  *green = entry[1];
  *blue = entry[2];
}

void LoadPaletteBlock(uint8_t first, unsigned count, const uint8_t* rgb) {
  // The DAC's index wraps past entry 255.
  for (unsigned i = 0; i < count; ++i) {
    SetPaletteEntry(static_cast<uint8_t>(first + i), rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
  }
}

}  // namespace pc
