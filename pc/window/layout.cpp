// SPDX-License-Identifier: MIT
// The geometry of the shown picture: pure arithmetic, no SDL, so that the
// shape and the letterboxing can be checked without a display.
#include "pc/window/layout.h"

#include <algorithm>

namespace pc::window {

Size WindowSize(int picture_width, int scale) {
  const int width = picture_width * scale;
  return {width, width * 3 / 4};
}

int DefaultScale(int picture_width, Size usable) {
  if (picture_width <= 0) return 1;
  // 960 x 720 for the 320-pixel modes; the VESA modes open at their own size.
  const int largest = std::max(1, 960 / picture_width);
  for (int scale = largest; scale > 1; --scale) {
    const Size size = WindowSize(picture_width, scale);
    if (size.width <= usable.width && size.height <= usable.height) return scale;
  }
  return 1;
}

Size DefaultWindowSize(int picture_width, Size usable) {
  const Size size = WindowSize(picture_width, DefaultScale(picture_width, usable));
  if ((size.width <= usable.width && size.height <= usable.height) || usable.width <= 0 ||
      usable.height <= 0) {
    return size;
  }
  const Rect fit = PictureRect(usable);
  return {fit.width, fit.height};
}

Rect PictureRect(Size output) {
  if (output.width <= 0 || output.height <= 0) return {0, 0, 0, 0};
  // 64-bit products: outputs of any size stay exact.
  int width = output.width;
  int height = static_cast<int>(static_cast<long long>(width) * 3 / 4);
  if (height > output.height) {
    height = output.height;
    width = static_cast<int>(static_cast<long long>(height) * 4 / 3);
  }
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

static int StageSide(int picture, int target, int max_side) {
  if (picture <= 0) return 0;
  int factor = std::max(1, (target + picture - 1) / picture);
  while (factor > 1 && picture * factor > max_side) --factor;
  return picture * factor;
}

Size IntegerStage(Size picture, Size target, int max_side) {
  return {StageSide(picture.width, target.width, max_side),
          StageSide(picture.height, target.height, max_side)};
}

}  // namespace pc::window
