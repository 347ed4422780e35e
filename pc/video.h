// The display adapter: the BIOS video services, VGA mode 13h, the VESA
// 256-colour modes with their 64 KB display window, the DAC palette and the
// retrace signal. Memory is plain bytes the program writes directly, as it
// would write segment A000h.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kVgaMode = 0x13;
inline constexpr uint16_t kVesa640x480 = 0x101;
inline constexpr uint16_t kVesa800x600 = 0x103;
inline constexpr uint16_t kVesa1024x768 = 0x105;

// INT 10h AX=1A00h. False when the BIOS does not know the call (no adapter,
// or PCHOST_ADAPTER=nodcc); otherwise true with the active display code
// (8: VGA with analogue colour display).
bool DisplayCombination(uint8_t* active_display);

// INT 10h AH=0Fh: the current mode (the low byte of a VESA mode number).
uint8_t GetVideoMode();

// INT 10h AH=00h: 03h (80 x 25 text) or 13h (320 x 200 x 256). Clears the
// memory of the mode and loads the VGA default palette. Without an adapter it
// does nothing.
void SetVideoMode(uint8_t mode);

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

// Segment A000h: 65,536 bytes. In mode 13h it is the frame (pixel (x, y) at
// y * 320 + x, the first 64,000 bytes visible); in a VESA mode it is the
// display memory under window A (or B when only B is usable) at its current
// position, and the pointer changes when the window moves.
uint8_t* VideoMemory();

// Segment B800h in text mode: 80 x 25 cells of character and attribute.
const uint8_t* TextMemory();
// Copies bytes into the text memory from offset 0, as a program copies its
// own screen buffer there in one move; the terminal shows that screen when
// the program ends.
void WriteTextMemory(const uint8_t* cells, unsigned count);
// INT 10h AH=02h, page 0: column and row counted from 0.
void SetCursorPosition(uint8_t column, uint8_t row);

// The DAC: 256 entries of 6-bit red, green and blue.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void GetPaletteEntry(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
// INT 10h AX=1012h: count entries from first, three bytes each.
void LoadPaletteBlock(uint8_t first, unsigned count, const uint8_t* rgb);

// Port 3DAh, the input status register; bit 3 is set during the vertical
// retrace (70 times a second, 1 ms each).
uint8_t InputStatus();
// Busy waits on bit 3 that let time pass instead of spinning: return as soon
// as no retrace is in progress, and as soon as one is.
void WaitWhileRetrace();
void WaitUntilRetrace();

}  // namespace pc
