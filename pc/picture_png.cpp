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
  // Room for the pixels uncompressed, with a filter byte a row and the
  // palette: one encoding holds nearly every picture; a file that needs
  // more is encoded again with the size the first one gave.
  const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  std::string bytes(pixels + static_cast<size_t>(picture.height) + 4096, '\0');
  size_t size = encoder(&picture, bytes.data(), bytes.size());
  if (size > bytes.size()) {
    bytes.resize(size);
    size = encoder(&picture, bytes.data(), bytes.size());
  }
  bytes.resize(size <= bytes.size() ? size : 0);
  return bytes;
}

}  // namespace pc::detail
