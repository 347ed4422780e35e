// SPDX-License-Identifier: MIT
// The headless backend: a virtual clock that moves only when the program
// waits, and the events of the key script that Start read (the none backend
// is the same machine without a display adapter).
#pragma once

#include "pc/backend.h"
#include "pc/key_script.h"

namespace pc::detail {

const Backend& HeadlessBackend();

// Replaces the script; the clock starts again at 0.
void SetKeyScript(KeyScript script);

// For a test program that drives the machine without Start: the machine
// runs on the headless backend, with no keys, until Start chooses.
void RunHeadlessUntilStart();

}  // namespace pc::detail
