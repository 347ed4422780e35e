// SPDX-License-Identifier: MIT
// The headless backend: a virtual clock that moves only when the program
// waits, and the events of the key script that Start read (the none backend
// is the same machine without a display adapter).
#pragma once

#include "pc/backend.h"
#include "pc/headless/key_script.h"

namespace pc::detail {

const Backend& HeadlessBackend();

// Replaces the script; the clock starts again at 0.
void SetKeyScript(KeyScript script);

}  // namespace pc::detail
