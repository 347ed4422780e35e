// The settings of the page's PC: what the page's address may set
// (?volume=30&focus_pause=0), handed to the program as PCHOST_VOLUME and
// PCHOST_FOCUS_PAUSE and read when the backend opens.
#pragma once

#include <string_view>

namespace pc::web {

struct PageSettings {
  int volume = 50;          // 0 .. 100
  bool focus_pause = true;  // the PC stops while the page is hidden
};

// False, with nothing changed, for anything but a whole number 0 .. 100.
bool ParseVolume(std::string_view text, int* volume);

// Reads both; a bad value is refused as every other setting is.
PageSettings ReadPageSettings();

}  // namespace pc::web
