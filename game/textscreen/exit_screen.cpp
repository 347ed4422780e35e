// SPDX-License-Identifier: MIT
// The game's last act: the framed banner composed in the text buffer, copied
// to the text screen in one piece, the cursor put under it, exit code 0.
#include "game/textscreen/exit_screen.h"

#include "game/core/main_program.h"
#include "game/textscreen/text_buffer.h"
#include "pc/power.h"
#include "pc/text_screen.h"
#include "pc/video.h"

namespace vorblix::textscreen {

bool VgaMissing = false;

namespace {

constexpr uint8_t kPlain = 7;      // light grey on black
constexpr uint8_t kBanner = 31;    // white on blue
constexpr uint8_t kFreeware = 30;  // yellow on blue
constexpr uint8_t kContact = 23;   // light grey on blue
constexpr uint8_t kFrame = 25;     // light blue on blue

// The console's own clear: back to the text mode if a mode is still set, all
// cells blank, the cursor home.
void ClearTextScreen() {
  if (pc::GetVideoMode() != pc::kTextMode) pc::SetVideoMode(pc::kTextMode);
  uint8_t blank[4000];
  for (int i = 0; i < 4000; i += 2) {
    blank[i] = ' ';
    blank[i + 1] = kPlain;
  }
  pc::WriteTextMemory(blank, sizeof blank);
  pc::SetCursorPosition(0, 0);
}

}  // namespace

void BuildExitScreen() {
  for (int16_t row = 1; row <= 25; ++row) ScreenFill(1, row, 80, ' ', kPlain);
  for (int16_t row = 1; row <= 7; ++row) ScreenFill(1, row, 80, ' ', kBanner);
  ScreenBox(1, 1, 80, 7, kFrame);
  ScreenCentre(2, core::kBanner, kBanner);
  ScreenCentre(4, kFreewareLine, kFreeware);
  ScreenCentre(6, kContactLine, kContact);
  // The console message was wiped with the rest of the screen; it goes back
  // on the first row under the banner, where the prompt would have been.
  if (VgaMissing) ScreenWrite(1, 8, kVgaRequired, kPlain);
}

void ShowExitScreen(int code) {
  ClearTextScreen();
  BuildExitScreen();
  pc::WriteTextMemory(ScreenBuffer, sizeof ScreenBuffer);
  pc::SetCursorPosition(0, VgaMissing ? 8 : 7);
  pc::Exit(code);
}

}  // namespace vorblix::textscreen
