// SPDX-License-Identifier: MIT
// xwd's dump: a header of big-endian 32-bit fields, the colour map (12
// bytes an entry), then the pixels row by row, each 32 bits (the X server's
// depth-24 visual) in the byte order the header names, the colours where
// its masks say.
#include "tests/support/window_shot.h"

#include <algorithm>

#include "tests/support/processes.h"
#include "tests/support/wait.h"
#include "tests/support/x_display.h"

namespace support {
namespace {

// Takes a picture of a window or the whole screen by running xwd and decoding its dump into rows
// of 0xRRGGBB pixels. TakeShot runs the command and passes its output to ParseXwd, which reads the
// header through BigEndian32 and uses Shift to place the colours. ShotUntil repeats this until a
// picture satisfies the caller.
uint32_t BigEndian32(const std::string& data, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3]));
}

// The number of zero bits below the mask: 0xFF0000 gives 16. The test for zero keeps an empty mask
// from looping forever.
int Shift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool ParseXwd(const std::string& data, Shot* shot) {
  if (data.size() < 100) return false;
  auto field = [&](int i) { return BigEndian32(data, static_cast<size_t>(i) * 4); };
  const uint32_t header = field(0), width = field(4), height = field(5), byte_order = field(7);
  const uint32_t bits = field(11), line = field(12), colours = field(19);
  const uint32_t masks[3] = {field(14), field(15), field(16)};
  const size_t start = header + static_cast<size_t>(colours) * 12;
  // Pixels are 32 bits either way: xwd says 24 when it puts the window
  // together from several visuals (another window over part of it).
  if ((bits != 32 && bits != 24) || width == 0 || line < width * 4 ||
      data.size() < start + static_cast<size_t>(line) * height) {
    return false;
  }
  shot->width = static_cast<int>(width);
  shot->height = static_cast<int>(height);
  int shifts[3];
  for (int i = 0; i < 3; ++i) shifts[i] = Shift(masks[i]);
  shot->pixels.clear();
  shot->pixels.reserve(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + static_cast<size_t>(y) * line + x * 4;
      uint32_t pixel = BigEndian32(data, at);
      if (byte_order == 0) pixel = __builtin_bswap32(pixel);  // least significant byte first
      uint32_t rgb = 0;
      for (int i = 0; i < 3; ++i) rgb = rgb << 8 | ((pixel & masks[i]) >> shifts[i] & 0xFF);
      shot->pixels.push_back(rgb);
    }
  }
  return true;
}

}  // namespace

bool TakeShot(const std::string& window, Shot* shot) {
  std::vector<std::string> argv = {"xwd", "-silent", "-id", window};
  if (window == kWholeScreen) argv = {"xwd", "-silent", "-root"};
  std::string dump;
  // On failure *shot keeps its earlier contents.
  if (RunCommand(argv, DisplayEnvironment(), 20000, &dump) != 0) {
    return false;
  }
  return ParseXwd(dump, shot);
}

bool ShotUntil(const std::string& window, const std::function<bool(const Shot&)>& good,
               int timeout_ms, Shot* shot) {
  return WaitFor(
      "the screenshot", [&] { return TakeShot(window, shot) && good(*shot); }, timeout_ms, 100);
}

testing::AssertionResult PictureShown(const std::string& window, int timeout_ms) {
  Shot shot;
  return WaitFor(
      "a picture in the window",
      [&] {
        return TakeShot(window, &shot) &&
               std::any_of(shot.pixels.begin(), shot.pixels.end(),
                           [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
      },
      timeout_ms, 100);
}

testing::AssertionResult KeysChangeThePicture(const std::string& window,
                                              const std::vector<std::string>& args,
                                              int timeout_ms) {
  Shot before, now;
  if (!TakeShot(window, &before)) return testing::AssertionFailure() << "no screenshot";
  if (!Keys(window, args)) return testing::AssertionFailure() << "xdotool failed";
  return WaitFor(
      "a new picture after the keys",
      [&] { return TakeShot(window, &now) && now.pixels != before.pixels; }, timeout_ms);
}

}  // namespace support
