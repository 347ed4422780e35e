// SPDX-License-Identifier: MIT
// Putting a picture on a 256-colour screen: the mode for its size, the
// centring, the adapter checks, palettes and rows drawn through the 64 KB
// display window.
#pragma once

#include <cstdint>

namespace kw {

extern uint16_t ScreenMode;  // 13h, 101h, 103h or 105h
extern uint16_t ScreenWidth, ScreenHeight;
extern uint16_t OffsetX, OffsetY;
extern uint8_t ModeInfo[256];
extern uint8_t BankShift;

void PlacePicture(uint16_t width, uint16_t height);
void EnterPictureMode();                               // ends the run with FatalExit when it cannot
void LoadPalette(const uint8_t* rgb, unsigned count);  // 6-bit triples
void PutLine(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels);
void AwaitRetrace();

// The bits a 64 KB bank number is shifted by to give the window position in
// granularity units: 0 to 6, by window size / granularity (granularity > 0).
uint8_t BankShiftFor(uint16_t window_size, uint16_t granularity);

}  // namespace kw
