// SPDX-License-Identifier: MIT
// Inside the layer: a picture as an 8-bit indexed PNG holding the display
// bytes unchanged as indices, for the snapshots and the window's screenshots.
#pragma once

#include <string>

#include "pc/video.h"

namespace pc::detail {

// The file alone: false, with nothing said, when it cannot be written.
bool WritePicturePng(const std::string& path, const Picture& picture);

}  // namespace pc::detail
