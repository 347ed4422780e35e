// SPDX-License-Identifier: MIT
// The web backend: the PC in a browser page, with the page's canvas, keys,
// Web Audio and the browser's storage. Built only with Emscripten.
#pragma once

#include "pc/backend.h"

namespace pc::detail {

const Backend& WebBackend();

}  // namespace pc::detail
