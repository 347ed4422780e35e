// SPDX-License-Identifier: MIT
// The PNG module's entries, found by name by pc/picture_png.cpp when the
// program first writes a picture: the module holds libpng and nothing of
// the machine, and only plain values cross into it.
#include "pc/png/picture_encoder.h"

// The build whose program this module serves (pc/own_module.h).
extern "C" __attribute__((visibility("default"))) const char PcModuleBuild[] = PC_BUILD_ID;

extern "C" __attribute__((visibility("default"))) size_t PcEncodePicturePng(
    const pc::detail::Picture* picture, void* memory, size_t capacity) {
  return pc::detail::EncodePicturePng(picture, memory, capacity);
}
