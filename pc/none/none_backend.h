// SPDX-License-Identifier: MIT
// The none backend: a PC without a display adapter, for the programs' "no
// VGA" paths. Time and the key script are the headless backend's.
#pragma once

#include "pc/backend.h"

namespace pc::detail {

const Backend& NoneBackend();

}  // namespace pc::detail
