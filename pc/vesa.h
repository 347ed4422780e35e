// SPDX-License-Identifier: MIT
// The VESA BIOS extension of the display adapter: the 256-colour modes
// 640 x 480, 800 x 600 and 1024 x 768 with their mode information block, and
// the 64 KB display window that the program moves over the display memory.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint16_t kVesa640x480 = 0x101;
inline constexpr uint16_t kVesa800x600 = 0x103;
inline constexpr uint16_t kVesa1024x768 = 0x105;

// INT 10h AX=4F01h: the 256-byte mode information block of a VESA mode.
// False (AX other than 004Fh) without VESA or for a mode not offered.
bool VesaModeInfo(uint16_t mode, uint8_t info[256]);

// INT 10h AX=4F02h with bit 15 clear: sets a VESA mode, clearing its memory
// and loading the default palette. False when the mode is refused.
bool VesaSetMode(uint16_t mode);

// The window-positioning function of the mode information block: moves
// window (0 = A, 1 = B) to position (in granularity units). A window that
// the adapter does not offer is not moved.
void VesaSetWindow(uint8_t window, uint16_t position);

}  // namespace pc
