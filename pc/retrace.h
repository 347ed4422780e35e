// SPDX-License-Identifier: MIT
// The vertical retrace as the program sees it: the input status register
// and the two busy waits on its bit 3.
#pragma once

#include <cstdint>

namespace pc {

// Port 3DAh, the input status register; bit 3 is set during the vertical
// retrace (70 times a second, 1 ms each).
uint8_t InputStatus();
// Busy waits on bit 3 that let time pass instead of spinning: return as soon
// as no retrace is in progress, and as soon as one is.
void WaitWhileRetrace();
void WaitUntilRetrace();

}  // namespace pc
