// SPDX-License-Identifier: MIT
// The screen after every game: the "New high score!" panel with its name
// entry when the score qualifies, then the table, then the question whether
// to play again.
#include "game/scores/high_score_screen.h"

#include <string>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/graphics/bricks.h"
#include "game/graphics/format_number.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"
#include "game/input/keyboard.h"
#include "game/scores/score_table.h"
#include "game/scores/table_layout.h"
#include "pc/keyboard.h"
#include "pc/timer.h"

namespace vorblix::scores {

namespace {

using graphics::DrawText;
using graphics::FillRect;
using graphics::TextColour;
using input::LastScan;

constexpr uint8_t kFirstBreakCode = 0x81;  // up to FFh; E0h, the grey keys' prefix, among them
constexpr int16_t kEntryX = 100;
constexpr int16_t kEntryY = 118;
constexpr int16_t kPenLimit = 220;
constexpr uint8_t kCursorColour = 14;

void WaitForFrame() {
  if (core::SlowMode) pc::DelayMs(9);
  graphics::WaitRetraceEnd();
  graphics::WaitRetraceStart();
}

// Redrawing the whole name from seed 0 gives every glyph the same noise as
// drawing it character by character from seed 0 did.
int16_t DrawNameFromSeedZero(const std::string& name) {
  core::RandomSeed = 0;
  return DrawText(kEntryX, kEntryY, name);
}

std::string EnterName() {
  graphics::DrawFrame(79, 63, 18, 12);
  DrawText(113, 80, "Congratualtions,");
  DrawText(115, 90, "New high score!");
  DrawText(111, 106, "Enter your name:");

  TextColour = 0;
  std::string name;
  int16_t pen = DrawNameFromSeedZero(name);
  int16_t frame_counter = 0;
  bool done = false;
  while (!done) {
    const bool visible = ((frame_counter % 30) + 30) % 30 < 15;
    FillRect(pen, kEntryY, 1, 10, visible ? kCursorColour : 0);

    const uint8_t scan = LastScan;
    if (scan == input::kScanBackspace) {
      if (!name.empty()) {
        name.pop_back();
        FillRect(kEntryX, kEntryY, static_cast<int16_t>(pen - 90), 10, 0);
        pen = DrawNameFromSeedZero(name);
      }
    } else if (scan == input::kScanEnter) {
      done = true;
    } else if (pen < kPenLimit) {
      const char ch = input::ScanToChar(scan);
      if (NameCharAllowed(ch)) {
        name.push_back(ch);
        FillRect(pen, kEntryY, 1, 10, 0);
        pen = DrawText(pen, kEntryY, std::string_view(&ch, 1));
      }
    }

    // Also on the frame that saw Enter: its release must not reach the
    // table's question as an answer.
    LastScan = 0;
    frame_counter = static_cast<int16_t>(frame_counter + 1);  // wraps, as a 16-bit counter
    WaitForFrame();
  }
  return name;
}

void DrawTableRow(int j, int16_t new_position) {
  const int16_t y = static_cast<int16_t>(38 + 10 * j);
  TextColour = (j == new_position) ? 0 : 16;
  const std::string score = graphics::FormatNumber(HighScores[j], 1, ' ', false);
  const int16_t score_x = ScoreX(score);
  const std::string_view name = HighName(j);
  const int16_t name_end = DrawText(kNameX, y, name.substr(0, FittingNameLength(name, score_x)));
  const DotLeaders dots = DotLeadersBetween(name_end, score_x);
  for (int k = 0; k < dots.count; ++k) DrawText(static_cast<int16_t>(dots.first + 5 * k), y, ".");
  DrawText(score_x, y, score);
}

// The answer to the final prompt: the first make code of a key pressed while
// it waits. The table is drawn within a frame of the key that led to it
// (Enter on a name, Esc in the game), so that key's release comes after the
// prompt appeared; it and every other break code or E0h is wiped and the
// wait goes on, or the table would vanish before anyone saw it.
uint8_t WaitForAnswer() {
  LastScan = 0;
  for (;;) {
    while (LastScan == 0) pc::IdleForKey();
    const uint8_t byte = LastScan;
    if (byte < kFirstBreakCode) return byte;
    LastScan = 0;
  }
}

}  // namespace

void ShowHighScores(const core::GameState& state) {
  int16_t new_position = -1;
  if (ScoreQualifies(state.Score)) {
    const std::string name = EnterName();
    new_position = InsertHighScore(name, state.Score);
    graphics::ClearScreen(0);
  }

  graphics::DrawFrame(7, 7, 34, 24);
  TextColour = 0;
  DrawText(118, 21, "HIGH SCORES");
  for (int j = 0; j < HighScoreCount; ++j) DrawTableRow(j, new_position);
  TextColour = 16;
  DrawText(24, 180, "Press Esc to quit, any other key to play again...");

  core::QuitRequested = WaitForAnswer() == input::kScanEsc;
}

}  // namespace vorblix::scores
