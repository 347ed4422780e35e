// SPDX-License-Identifier: MIT
// The picture snapshot's bytes: encoded by libpng in the module pc_png.so,
// opened at the first picture a program writes (a run that writes none
// never loads libpng and zlib), or, built without modules, linked in.
#include "pc/picture_png.h"

#include "pc/png/picture_encoder.h"

#ifdef PC_PNG_MODULE
#include <dlfcn.h>

#include <cstdio>

#include "pc/own_module.h"
#endif

namespace pc::detail {

namespace {

using Encoder = size_t (*)(const Picture* picture, void* memory, size_t capacity);

#ifdef PC_PNG_MODULE
constexpr const char* kModuleFile = "pc_png.so";

Encoder FindEncoder() {
  std::string why;
  if (void* module = FindOwnModule(kModuleFile, &why)) {
    if (const auto encoder = reinterpret_cast<Encoder>(dlsym(module, "PcEncodePicturePng"))) {
      return encoder;
    }
    why = std::string(kModuleFile) + " has no PNG encoder";
  }
  std::fprintf(stderr, "pc: no PNG encoder (%s)\n", why.c_str());
  return nullptr;
}
#else
Encoder FindEncoder() {
  return EncodePicturePng;
}
#endif

}  // namespace

std::string PicturePng(const Picture& picture) {
  static const Encoder encoder = FindEncoder();
  if (!encoder) return "";
  // Once for the size, once for the bytes.
  std::string bytes(encoder(&picture, nullptr, 0), '\0');
  if (!bytes.empty()) bytes.resize(encoder(&picture, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace pc::detail
