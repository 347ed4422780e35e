// SPDX-License-Identifier: MIT
// The VESA BIOS extension: the mode information block of the three 256-colour
// modes, the mode set, and the display window that the program moves over
// the linear display memory.
#include "pc/vesa.h"

#include <cstring>

#include "pc/power.h"
#include "pc/settings.h"
#include "pc/video.h"
#include "pc/wait.h"

namespace pc {

namespace {

struct VesaModeSize {
  uint16_t mode;
  uint16_t width, height;
};

constexpr VesaModeSize kVesaModes[] = {
    {kVesa640x480, 640, 480},
    {kVesa800x600, 800, 600},
    {kVesa1024x768, 1024, 768},
};

// The adapter has 1 MB of display memory.
constexpr uint32_t kVideoMemoryBytes = 1024 * 1024;

// Window attributes: exists, readable, writable.
constexpr uint8_t kWindowUsable = 0x07;

const VesaModeSize* FindMode(uint16_t mode) {
  for (const VesaModeSize& m : kVesaModes) {
    if (m.mode == (mode & 0x1FF)) return &m;
  }
  return nullptr;
}

bool VesaPresent() {
  return detail::AdapterPresent() && detail::Adapter().vesa;
}

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

bool VesaModeInfo(uint16_t mode, uint8_t info[256]) {
  const VesaModeSize* m = FindMode(mode);
  if (!VesaPresent() || m == nullptr) return false;
  const detail::AdapterSettings& adapter = detail::Adapter();
  std::memset(info, 0, 256);
  Put16(info + 0, 0x001B);  // supported, extended information, colour, graphics
  info[2] = adapter.window == 0 ? kWindowUsable : 0;
  info[3] = adapter.window == 1 ? kWindowUsable : 0;
  Put16(info + 4, adapter.granularity_kb);
  Put16(info + 6, adapter.size_kb);
  Put16(info + 8, adapter.window == 0 ? 0xA000 : 0);
  Put16(info + 10, adapter.window == 1 ? 0xA000 : 0);
  Put16(info + 12, 0x0100);  // the positioning function, C000:0100
  Put16(info + 14, 0xC000);
  Put16(info + 16, m->width);  // bytes per scan line
  Put16(info + 18, m->width);
  Put16(info + 20, m->height);
  info[22] = 8;  // character cell
  info[23] = 16;
  info[24] = 1;  // planes
  info[25] = 8;  // bits per pixel
  info[26] = 1;  // banks
  info[27] = 4;  // packed pixel
  info[28] = 0;  // bank size
  info[29] = static_cast<uint8_t>(kVideoMemoryBytes / (uint32_t{m->width} * m->height) - 1);
  info[30] = 1;
  return true;
}

bool VesaSetMode(uint16_t mode) {
  const VesaModeSize* m = FindMode(mode);
  if (!VesaPresent() || m == nullptr) return false;
  detail::FinishModeSet(m->mode, m->width, m->height);
  return true;
}

void VesaSetWindow(uint8_t window, uint16_t position) {
  detail::PollPorts();
  const detail::AdapterSettings& adapter = detail::Adapter();
  if (!VesaPresent() || adapter.window < 0 || window != adapter.window) return;
  detail::VideoState& video = detail::Video();
  if (video.mode <= 0xFF) return;  // not in a VESA mode
  video.window_base = uint32_t{position} * adapter.granularity_kb * 1024;
}

}  // namespace pc
