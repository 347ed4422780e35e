// Inside the layer: what the machine's units share. The chosen backend, the
// adapter it stands in for, and the few ways in which the program's calls let
// time pass or look for input.
#pragma once

#include <cstdint>
#include <string>

#include "pc/backend.h"
#include "pc/settings.h"

namespace pc::detail {

// The backend chosen by Start (headless, with no keys, before Start).
const Backend& ActiveBackend();
// The display adapter: false for PCHOST_VIDEO=none and when the window
// backend could not open a display.
bool AdapterPresent();
const AdapterSettings& Adapter();
// True for the headless and none backends: the time of day then counts from
// PCHOST_CLOCK instead of the host's clock.
bool VirtualClock();

uint64_t Now();
// Time passes until deadline; close requests are handled on the way.
void PassTimeUntil(uint64_t deadline);
// One wait for input that ends at the deadline at the latest.
void WaitForInput(uint64_t deadline);
// A port access between waits: the backend's Poll, then close requests.
void PollPorts();
// A read of the clock or the status port. A program that spins on one
// instead of calling a wait would never see it change where time moves only
// in waits: after many reads with the clock standing still, the read waits
// until next_change.
void NoteSpinRead(uint64_t next_change);
// Calls the close handler (once) or turns the request into Esc; true when it
// delivered those Esc bytes, which a wait for input must count as its input.
bool HandleCloseRequest();

// The program's keyboard handler is running: no Sleep or Poll meanwhile.
bool InsideDelivery();
void EnterDelivery();
void LeaveDelivery();

// Start's part: the command line (dos.cpp) and the power-on state of the
// machine (video, text screen, keyboard).
void SetArguments(int argc, char** argv);
void ResetMachine();
void ResetKeyboard();
void CallSnapshotHook(const std::string& path_stem);

// Text screen (text_screen.cpp).
void ClearTextScreen();
void TeletypeBytes(const char* bytes, unsigned count);
bool TextScreenWritten();
void ShowTextScreenAtExit();

// Video (video.cpp): a mode set's common part.
void LoadDefaultPalette();
void ClearDisplayMemory();

}  // namespace pc::detail
