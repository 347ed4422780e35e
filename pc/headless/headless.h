// Inside the layer: the virtual-time backends (headless, and none without an
// adapter) take their events from the key script that Start read.
#pragma once

#include "pc/headless/key_script.h"

namespace pc::detail {

// Replaces the script; the clock starts again at 0.
void SetKeyScript(KeyScript script);

}  // namespace pc::detail
