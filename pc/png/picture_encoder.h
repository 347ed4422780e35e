// SPDX-License-Identifier: MIT
// Inside the layer: libpng's encoding of a picture as an 8-bit indexed PNG,
// the display bytes unchanged as indices. It lives in the module pc_png.so
// (png_module.cpp), so that a program that writes no picture never loads
// libpng, or, without modules, in the machine.
#pragma once

#include <cstddef>

#include "pc/video.h"

namespace pc::detail {

// The PNG's size in bytes: its bytes written to `memory` where `capacity`
// holds them; more than `capacity` where it does not (what `memory` then
// holds is no file); 0 when the picture cannot be encoded.
size_t EncodePicturePng(const Picture* picture, void* memory, size_t capacity);

}  // namespace pc::detail
