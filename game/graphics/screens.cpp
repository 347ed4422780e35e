// SPDX-License-Identifier: MIT
// The fixed pieces of the game screen, drawn straight into the frame at
// their pixel positions. The waits here spin on the keyboard byte, reading
// it fresh each turn and letting the PC layer sleep until the next byte.
#include "game/graphics/screens.h"

#include "game/core/screen_name.h"
#include "game/graphics/bricks.h"
#include "game/graphics/colours.h"
#include "game/graphics/font.h"
#include "game/graphics/format_number.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"
#include "game/input/keyboard.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"

namespace vorblix::graphics {

namespace {

constexpr int16_t kDigitsX = 187;  // the pen of digit i is 187 + 8i
constexpr int16_t kScoreY = 102;
constexpr int16_t kTopScoreY = 131;

// A score digit: unoutlined, in the blue-grey ramp, over a cleared cell.
void DrawDigit(int16_t x, int16_t y, char ch) {
  FillRect(x, y, 7, 10, 0);
  DrawGlyph(x, y, FindGlyph(static_cast<uint8_t>(ch)), 3);
}

void DrawColumn(int16_t x, const int16_t* ys, std::string_view letters) {
  for (size_t i = 0; i < letters.size(); ++i) DrawText(x, ys[i], letters.substr(i, 1));
}

}  // namespace

int16_t PanelCentre(std::string_view s) {
  return static_cast<int16_t>(235 - TextAdvance(s) / 2);
}

void DrawWellBrick(const core::GameState& state, int16_t column, int16_t row, bool corner) {
  // Half-cell units: one brick is half a cell each way.
  DrawBrick(static_cast<int16_t>(state.WellLeft + (18 * column) / 2),
            static_cast<int16_t>(state.WellTop + (14 * row) / 2), corner);
}

void DrawWellFrame(const core::GameState& state) {
  const int16_t c2 = static_cast<int16_t>(2 * state.Columns);
  const int16_t r2 = static_cast<int16_t>(2 * state.Rows);
  for (int16_t row = 0; row <= r2; ++row) DrawWellBrick(state, -1, row, row == 0);
  for (int16_t row = 0; row <= r2; ++row) DrawWellBrick(state, c2, row, row == 0);
  for (int16_t column = -1; column <= c2; ++column) {
    DrawWellBrick(state, column, r2, column == -1 || column == c2);
  }
}

void DrawSidePanels() {
  DrawFrame(164, 14, 16, 8);
  DrawFrame(164, 77, 16, 16);
  DrawText(201, 26, "VORBLIX 1.2");
  DrawText(PanelCentre(kCreditLine1), 36, kCreditLine1);
  DrawText(PanelCentre(kCreditLine2), 46, kCreditLine2);
  DrawText(215, 90, "SCORE:");
  DrawText(201, 118, "TOP SCORE:");
  DrawText(219, 146, "NEXT:");
}

void UpdateScore(core::GameState& state, bool top) {
  const int16_t saved = TextColour;
  TextColour = 0;
  if (top) {
    const std::string d = FormatNumber(core::TopScore, 10, '0', false);
    for (int i = 1; i <= 10; ++i) {
      DrawDigit(static_cast<int16_t>(kDigitsX + 8 * i), kTopScoreY, d[i - 1]);
    }
  } else {
    if (state.PendingScore > 0) {
      if (state.PendingScore < 5) {
        state.Score += state.PendingScore;
        state.PendingScore = 0;
      } else {
        state.PendingScore -= 5;
        state.Score += 5;
      }
    }
    const std::string old_digits = FormatNumber(state.ShownScore, 10, '0', false);
    const std::string new_digits = FormatNumber(state.Score, 10, '0', false);
    // A score of more than ten characters (never reached) compares and draws
    // its first ten.
    for (int i = 1; i <= 10; ++i) {
      if (old_digits[i - 1] != new_digits[i - 1]) {
        DrawDigit(static_cast<int16_t>(kDigitsX + 8 * i), kScoreY, new_digits[i - 1]);
      }
    }
    state.ShownScore = state.Score;
  }
  TextColour = saved;
}

void ShowInstructions() {
  core::CurrentScreen = core::Screen::kInstructions;
  input::LastScan = 0;
  DrawText(25, 18, "INSTRUCTIONS");
  TextColour = 0;
  DrawText(25, 32, "Line up at least 3");
  DrawText(25, 42, "blocks of the same");
  DrawText(25, 52, "color. Move falling");
  DrawText(25, 62, "blocks with <\b-\b- and");
  DrawText(25, 72, "-\b-\b>, Space to drop.");
  DrawText(25, 88, "To pause, press P.");
  DrawText(25, 104, "To quit the game,");
  DrawText(25, 114, "press Esc at any");
  DrawText(25, 124, "time.");
  TextColour = 16;
  DrawText(25, 154, "Press any key to");
  DrawText(25, 164, "start...");
  while (input::LastScan == 0) pc::IdleForKey();
  input::LastScan = 0;
  FillRect(16, 0, 126, 182, 0);
  core::CurrentScreen = core::Screen::kPlaying;
}

void PauseGame() {
  const core::Screen was = core::CurrentScreen;
  core::CurrentScreen = core::Screen::kPaused;
  pc::ToneOff();
  static constexpr int16_t kPausedY[] = {70, 80, 90, 100, 110, 120};
  DrawColumn(153, kPausedY, "PAUSED");
  for (int g = kFirstGroup; g <= kLastGroup; ++g) {
    PaletteRamp(static_cast<int16_t>(5 * g + 50), 5, 0, 0, 0, 60, 60, 60);
  }
  // P still down and repeating keeps the pause; then releases and prefix
  // bytes are passed over, so the next press of any key ends it.
  while (input::LastScan == input::kScanP) pc::IdleForKey();
  while (input::LastScan >= 0x80) pc::IdleForKey();
  FillRect(152, 60, 10, 80, 0);
  GenerateColours();
  input::LastScan = 0;
  core::CurrentScreen = was;
}

void ShowGameOver() {
  core::CurrentScreen = core::Screen::kGameOver;
  static constexpr int16_t kGameOverY[] = {56, 66, 76, 86, 104, 114, 124, 134};
  DrawColumn(152, kGameOverY, "GAMEOVER");
}

}  // namespace vorblix::graphics
