// SPDX-License-Identifier: MIT
// Where the picture goes on the host's screen: the window size for a scale,
// the 4:3 rectangle inside any output (letterboxed), and the whole-number
// enlargement done before the final smooth stretch.
#pragma once

namespace pc::window {

struct Size {
  int width, height;
};

struct Rect {
  int x, y, width, height;
};

// The window of scale N for a picture `width` wide: N times the picture's
// width, with the 4:3 shape of the monitor the original ran on.
Size WindowSize(int picture_width, int scale);

// The scale used when PCHOST_SCALE is not given: the largest one (at most
// 3 for a 320-pixel picture, at least 1) whose window fits `usable`.
int DefaultScale(int picture_width, Size usable);

// The window opened when PCHOST_SCALE is not given: at DefaultScale, or, for
// a picture too big even at scale 1, the largest 4:3 window that fits.
Size DefaultWindowSize(int picture_width, Size usable);

// The largest 4:3 rectangle centred in `output` (bars on two sides).
Rect PictureRect(Size output);

// The size of the sharp intermediate picture: each axis enlarged by the
// smallest whole factor that reaches the target, capped at `max_side`, so
// that the final stretch only ever shrinks a little (no blur at integer
// scales, even pixel rows elsewhere).
Size IntegerStage(Size picture, Size target, int max_side);

}  // namespace pc::window
