// SPDX-License-Identifier: MIT
// The main program: start-up in its fixed order, one game after another
// until the player quits on the high-score screen, and the ending that gives
// the display and keyboard back, saves the table and shows the exit screen.
// A close request (window, SIGINT, SIGTERM) runs the same ending from
// wherever the program is.
#include "game/core/main_program.h"

#include <cstdlib>

#include "game/core/falling_block.h"
#include "game/core/game_snapshot.h"
#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/resolve_board.h"
#include "game/core/screen_name.h"
#include "game/graphics/colours.h"
#include "game/graphics/font.h"
#include "game/graphics/screens.h"
#include "game/graphics/text.h"
#include "game/graphics/vga.h"
#include "game/input/keyboard.h"
#include "game/input/switches.h"
#include "game/scores/high_score_screen.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "game/textscreen/exit_screen.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/speaker.h"
#include "pc/timer.h"

namespace vorblix::core {

bool SlowMode = false;
uint8_t SavedVideoMode = 0;
bool QuitRequested = false;
std::string ScoreFileName;
bool FirstGame = false;

namespace {

// What the ending may undo: only what start-up has done so far.
bool g_mode_changed = false;
bool g_table_loaded = false;
bool g_ending = false;
std::string g_lost_table;  // the line saying that the table was not saved

void SayTableLost() {
  pc::SayAtEnd(g_lost_table);
}

void WriteLine(std::string_view text) {
  std::string line(text);
  line += "\r\n$";
  pc::WriteString(line.c_str());
}

void WaitForAnyByte() {
  while (input::LastScan == 0) pc::IdleForKey();
}

// The last part of the ending, where a run without a VGA joins it. The table
// is written only once it was read, so a close during the start-up delay
// cannot replace a stored table with the default one. A table that could
// not be saved is said after everything else the ending shows (so that the
// exit screen on the terminal does not cover it), and the exit code says it
// too.
[[noreturn]] void SaveAndShowExitScreen() {
  std::string why;
  if (g_table_loaded && !scores::SaveHighScores(&why)) {
    g_lost_table =
        "vorblix: the high scores were not saved in " + pc::QuotedText(ScoreFileName) + ": " + why;
    std::atexit(SayTableLost);
    textscreen::ShowExitScreen(1);
  }
  textscreen::ShowExitScreen();
}

[[noreturn]] void RunEnding() {
  g_ending = true;
  pc::ToneOff();
  input::UnhookKeyboard();
  if (g_mode_changed) graphics::SetVideoMode(SavedVideoMode);
  SaveAndShowExitScreen();
}

void OnCloseRequest() {
  // A second request while the ending runs changes nothing.
  if (g_ending) return;
  RunEnding();
}

void StartUp() {
  input::ParseSwitches();
  WriteLine(kBanner);
  pc::DelayMs(100);
  SlowMode = input::SwitchSet['D' - 'A'];
  scores::MakeScoreFileName();
  scores::LoadHighScores();
  g_table_loaded = true;
  graphics::SelectFont(graphics::FontBlob.data());
  graphics::BuildShadeTable();
}

void SetUpGame(GameState& state) {
  SeedRandomFromClock();
  graphics::ClearScreen(0);
  graphics::PaletteRamp(0, 16, 0, 0, 0, 65, 75, 85);
  graphics::PaletteRamp(16, 16, 5, 5, 5, 85, 65, 45);
  graphics::GenerateColours();
  pc::ToneOff();
  TopScore = scores::HighScores[0];
  SetWellGeometry(state);
  state.Level = 1;
  state.LevelCount = 0;
  state.PendingScore = 0;
  state.Score = 0;
  state.ShownScore = 1111111111;  // every digit differs from the first score's
  ClearBoard(state);
  graphics::DrawWellFrame(state);
  graphics::DrawSidePanels();
  NewBlock(state);
  graphics::UpdateScore(state, false);
  graphics::UpdateScore(state, true);
  if (FirstGame) graphics::ShowInstructions();
  state.BlockX = -1;
  NewBlock(state);
  input::LastScan = 0;
  QuitRequested = false;
  state.GameOver = false;
}

void RunFrames(GameState& state) {
  CurrentScreen = Screen::kPlaying;
  while (!QuitRequested && !state.GameOver) {
    MoveBlock(state);
    ResolveBoard(state);
    graphics::UpdateScore(state, false);
    if (SlowMode) pc::DelayMs(9);
    graphics::WaitRetraceEnd();
    graphics::WaitRetraceStart();
    if (input::LastScan == input::kScanP) graphics::PauseGame();
    if (input::LastScan == input::kScanEsc) QuitRequested = true;
    pc::ToneOff();
  }
}

void PlayOneGame(GameState& state) {
  SetUpGame(state);
  RunFrames(state);
  if (state.PendingScore > 0) {
    state.Score += state.PendingScore;
    state.PendingScore = 0;
  }
  if (state.GameOver) {
    graphics::ShowGameOver();
    input::LastScan = 0;
    WaitForAnyByte();
  }
  input::LastScan = 0;
  graphics::ClearScreen(0);
  CurrentScreen = Screen::kHighScores;
  scores::ShowHighScores(state);
  FirstGame = false;
}

}  // namespace

void RunVorblix() {
  pc::SetCloseHandler(OnCloseRequest);
  pc::SetSnapshotHook(WriteGameSnapshot);
  pc::SetActivityHook(ScreenName);
  StartUp();
  if (!graphics::VgaPresent()) {
    WriteLine(textscreen::kVgaRequired);
    textscreen::VgaMissing = true;
    g_ending = true;
    SaveAndShowExitScreen();
  }
  SavedVideoMode = graphics::GetVideoMode();
  graphics::SetVideoMode(0x13);
  g_mode_changed = true;
  input::HookKeyboard();
  FirstGame = true;
  do {
    PlayOneGame(Game);
  } while (!QuitRequested);
  RunEnding();
}

}  // namespace vorblix::core
