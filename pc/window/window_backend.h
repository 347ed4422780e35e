// SPDX-License-Identifier: MIT
// The window backend: the PC on the desktop, in an SDL window with the
// keyboard, the gamepads, the terminal and the audio device.
#pragma once

#include "pc/backend.h"

namespace pc::detail {

const Backend& WindowBackend();

}  // namespace pc::detail
