// SPDX-License-Identifier: MIT
// The page's keys: a browser names the physical key of every key event
// (KeyboardEvent.code, the same on every layout), and this turns that name
// into the PC key of the layer's key table.
#pragma once

#include <string_view>

#include "pc/keys.h"

namespace pc::web {

// The PC key at that place on a US keyboard; kNoKey for a key the PC does
// not have (the browser's own, media keys, an unknown name).
detail::Key KeyFromCode(std::string_view code);

}  // namespace pc::web
