// SPDX-License-Identifier: MIT
// Inside the layer: a picture as an 8-bit indexed PNG holding the display
// bytes unchanged as indices, for the snapshots and the window's screenshots.
#pragma once

#include <string>

#include "pc/video.h"

namespace pc::detail {

// The file's bytes: "" when the picture cannot be encoded.
std::string PicturePng(const Picture& picture);

}  // namespace pc::detail
