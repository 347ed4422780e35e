// SPDX-License-Identifier: MIT
// The screen for a picture: the smallest of the four 256-colour modes that
// holds it, the centring, the adapter checks, and rows drawn byte by byte
// through the 64 KB display window, moved at every row and every bank edge.
#include "viewer/modes.h"

#include "pc/retrace.h"
#include "pc/vesa.h"
#include "pc/video.h"
#include "viewer/kw_exit.h"
#include "viewer/kw_messages.h"

namespace kw {

uint16_t ScreenMode = pc::kVgaMode;
uint16_t ScreenWidth = 320, ScreenHeight = 200;
uint16_t OffsetX = 0, OffsetY = 0;
uint8_t ModeInfo[256];
uint8_t BankShift = 0;

namespace {

struct ModeSize {
  uint16_t mode, width, height;
};
// First row that holds the picture wins; the last takes every other size.
constexpr ModeSize kModes[] = {
    {pc::kVgaMode, 320, 200},
    {pc::kVesa640x480, 640, 480},
    {pc::kVesa800x600, 800, 600},
    {pc::kVesa1024x768, 1024, 768},
};

// Fields of the VESA mode information block.
constexpr unsigned kWindowAAttributes = 2;
constexpr unsigned kWindowBAttributes = 3;
constexpr unsigned kGranularity = 4;     // KB, 16-bit
constexpr unsigned kWindowSize = 6;      // KB, 16-bit
constexpr uint8_t kWindowUsable = 0x05;  // bit 0 or bit 2, the DOS program's test
constexpr uint8_t kNoWindow = 0xFF;

// The window the rows are drawn through, chosen once the mode is set.
uint8_t g_draw_window = kNoWindow;

uint16_t InfoWord(unsigned offset) {
  return static_cast<uint16_t>(ModeInfo[offset] | ModeInfo[offset + 1] << 8);
}

void MoveWindow(uint16_t bank) {
  if (g_draw_window == kNoWindow) return;
  pc::VesaSetWindow(g_draw_window, static_cast<uint16_t>(bank << BankShift));
}

}  // namespace

uint8_t BankShiftFor(uint16_t window_size, uint16_t granularity) {
  switch (window_size / granularity) {
    case 64:
      return 6;
    case 32:
      return 5;
    case 16:
      return 4;
    case 8:
      return 3;
    case 4:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

void PlacePicture(uint16_t width, uint16_t height) {
  const ModeSize* chosen = &kModes[3];
  for (const ModeSize& m : kModes) {
    if (width <= m.width && height <= m.height) {
      chosen = &m;
      break;
    }
  }
  ScreenMode = chosen->mode;
  ScreenWidth = chosen->width;
  ScreenHeight = chosen->height;
  if (width <= 1024 && height <= 768) {
    OffsetX = static_cast<uint16_t>((ScreenWidth - width) / 2);
    OffsetY = static_cast<uint16_t>((ScreenHeight - height) / 2);
  } else {
    // Too large for every mode: drawn from the top left corner and clipped.
    OffsetX = 0;
    OffsetY = 0;
  }
}

void AwaitRetrace() {
  pc::WaitWhileRetrace();
  pc::WaitUntilRetrace();
}

void EnterPictureMode() {
  uint8_t display = 0;
  if (!pc::DisplayCombination(&display) || (display != 7 && display != 8)) {
    FatalExit(kNoVgaMessage);
  }
  if (ScreenMode == pc::kVgaMode) {
    AwaitRetrace();
    pc::SetVideoMode(pc::kVgaMode);
    return;
  }
  if (!pc::VesaModeInfo(ScreenMode, ModeInfo) || InfoWord(kGranularity) == 0) {
    FatalExit(kNoVesaMessage);
  }
  BankShift = BankShiftFor(InfoWord(kWindowSize), InfoWord(kGranularity));
  AwaitRetrace();
  if (!pc::VesaSetMode(ScreenMode)) FatalExit(kNoVesaMessage);
  if (ModeInfo[kWindowAAttributes] & kWindowUsable) {
    g_draw_window = 0;
  } else if (ModeInfo[kWindowBAttributes] & kWindowUsable) {
    g_draw_window = 1;
  } else {
    g_draw_window = kNoWindow;
  }
}

void LoadPalette(const uint8_t* rgb, unsigned count) {
  if (count > 256) count = 256;
  if (count != 0) pc::LoadPaletteBlock(0, count, rgb);
}

void PutLine(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  // Positions are summed in 32 bits: a 16-bit sum could wrap a pixel far
  // off the screen back onto it.
  const uint32_t y = uint32_t{top} + row + OffsetY;
  const uint32_t x = uint32_t{left} + OffsetX;
  if (y >= ScreenHeight || x >= ScreenWidth) return;
  uint32_t count = width;
  if (count > ScreenWidth - x) count = ScreenWidth - x;
  if (count == 0) return;
  const uint32_t address = y * ScreenWidth + x;

  if (ScreenMode == pc::kVgaMode) {
    uint8_t* frame = pc::VideoMemory();
    for (uint32_t i = 0; i < count; ++i) frame[(address + i) & 0xFFFF] = pixels[i];
    return;
  }

  // The upper half of the address is the 64 KB bank, the lower half the
  // offset in the window; the window is placed at the row's first pixel
  // and moved on whenever the offset wraps to 0.
  uint16_t bank = static_cast<uint16_t>(address >> 16);
  uint16_t offset = static_cast<uint16_t>(address);
  MoveWindow(bank);
  uint8_t* window = pc::VideoMemory();
  for (uint32_t i = 0; i < count; ++i) {
    if (i != 0 && offset == 0) {
      ++bank;
      MoveWindow(bank);
      window = pc::VideoMemory();  // the window's memory moves with it
    }
    window[offset] = pixels[i];
    offset = static_cast<uint16_t>(offset + 1);  // wraps at the window's end
  }
}

}  // namespace kw
