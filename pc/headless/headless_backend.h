// The virtual-time backends: headless, and none without an adapter. Their
// clock moves only when the program waits, and their events come from the
// key script that Start read.
#pragma once

#include "pc/backend.h"
#include "pc/headless/key_script.h"

namespace pc::detail {

const Backend& HeadlessBackend();
const Backend& NoneBackend();

// Replaces the script; the clock starts again at 0.
void SetKeyScript(KeyScript script);

}  // namespace pc::detail
