// SPDX-License-Identifier: MIT
// VORBLIX in a real X server, played the way a player plays it: the
// instructions answered, a block moved, a pause, Esc, a name typed on the
// high-score panel, the table and Esc again. Each screen is compared with a
// headless run of the same keys where the picture does not depend on timing
// or on the clock-seeded colours: the frame, the panels, the score digits,
// the texts' places, the greys of the pause, the falling block's column.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/support/game_files.h"
#include "tests/support/processes.h"
#include "tests/support/wait.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

// The game as VORBLIX.EXE with a table of -1 points beside it: the 0
// points of a game ended at once then ask for a name.
void PlaceGame(const std::string& dir) {
  support::PlaceGame(dir);
  support::WriteFile(dir + "/VORBLIX.HIS", support::GarbledTableOfMinusOnes());
}

// The copy in dir run headless with `keys`: the pictures to compare with.
support::RunResult RunHeadless(const std::string& dir, const std::string& keys) {
  support::RunOptions options;
  options.env = {{"PCHOST_CLOCK", "10:00:00.00"}};
  return support::RunHeadless(dir + "/VORBLIX.EXE", dir, keys, options);
}

// The same play headless; every key is held a tick, as the window's are.
// The browser's game test plays it too: the script stands once, as a
// fixture.
std::string PlayedGameScript() {
  return support::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/played_game.keys");
}

// The table a file holds, read with the game's own loader.
std::vector<std::pair<std::string, int32_t>> TableIn(const std::string& path) {
  const std::string bytes = support::ReadFile(path);
  vorblix::scores::DecodeHighScores(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::pair<std::string, int32_t>> table;
  for (int i = 0; i < vorblix::scores::HighScoreCount; ++i) {
    table.emplace_back(std::string(vorblix::scores::HighName(i)), vorblix::scores::HighScores[i]);
  }
  return table;
}

// Everything but the well and its entry row: walls, floor, the gap, both
// panels with their texts, the score digits and the next block.
const std::vector<Area> kAroundTheWell = {{0, 0, 15, 199}, {16, 182, 141, 199}, {142, 0, 319, 199}};
const std::vector<Area> kWell = {{16, 14, 141, 181}};
const std::vector<Area> kScreen = {{0, 0, 319, 199}};

bool Never(uint8_t) {
  return false;
}
// While paused every colour group is grey, the same greys in every scheme;
// the text ramps keep the glyphs' noise, which follows the clock.
bool FixedWhilePaused(uint8_t index) {
  return index == 0 || index >= 44;
}

// Holds a key for a tenth of a second: the game reads its keyboard byte
// once a frame, so a press and its release in one frame would be one byte.
bool Tap(const std::string& window, const std::string& key, const char* seconds = "0.25") {
  return Keys(window, {"keydown", key, "sleep", seconds, "keyup", key});
}

// Something lights the pixel column x of the well or its entry row. A block
// has no black rim, so one that stands exactly at x lights x but not x - 1.
bool ColumnLit(const Shot& shot, int x) {
  const Placement place = PlaceIn(shot, 320, 200);
  for (int y = 0; y < 182; ++y) {
    if (!IsBlack(shot.at(place.X(x), place.Y(y)))) return true;
  }
  return false;
}

struct Expect {
  const support::IndexedImage* snap;
  std::vector<Area> areas;
  bool (*exact)(uint8_t);
  int mask_wrong_allowed;  // glyph noise may darken a pixel of an outline to black
};

bool Matches(const Shot& shot, const Expect& e, Comparison* result) {
  *result = Compare(shot, *e.snap, e.areas, e.exact);
  return result->exact_wrong == 0 && result->mask_wrong <= e.mask_wrong_allowed;
}

// Screenshots until the window shows `e`; reports the last difference.
void AwaitScreen(const std::string& window, const Expect& e, const char* what) {
  Shot shot;
  Comparison result;
  const bool seen = ShotUntil(
      window, [&](const Shot& s) { return Matches(s, e, &result); }, 20000, &shot);
  EXPECT_TRUE(seen) << what << ": " << result.exact_wrong << " of " << result.exact_checked
                    << " colours and " << result.mask_wrong << " of " << result.mask_checked
                    << " places differ; first " << result.first_wrong;
  int pixels = 0;
  for (const Area& a : e.areas) pixels += (a.x1 - a.x0 + 1) * (a.y1 - a.y0 + 1);
  EXPECT_GT(result.exact_checked + result.mask_checked, pixels / 4) << what << ": too few compared";
}

// The picture rows where the snapshot's block (top left at snap_x, snap_y)
// is seen in the window at column x: its 18 x 14 picture compared at the
// pixels inside its own shading.
std::vector<int> BlockRowsIn(const Shot& shot, const support::IndexedImage& snap, int snap_x,
                             int snap_y, int x) {
  const Placement place = PlaceIn(shot, 320, 200);
  std::vector<int> rows;
  for (int y = 0; y + 14 <= 182; ++y) {
    int checked = 0, wrong = 0;
    for (int dy = 1; dy < 13; ++dy) {
      for (int dx = 1; dx < 17; ++dx) {
        const uint32_t want = Rgb(snap, snap_x + dx, snap_y + dy);
        bool same = true;
        for (int ny = -1; ny <= 1; ++ny) {
          for (int nx = -1; nx <= 1; ++nx)
            same = same && Rgb(snap, snap_x + dx + nx, snap_y + dy + ny) == want;
        }
        if (!same) continue;
        ++checked;
        const uint32_t got = shot.at(place.X(x + dx), place.Y(y + dy));
        wrong += !SameColour(got, want);
      }
    }
    if (checked > 20 && wrong == 0) rows.push_back(y);
  }
  return rows;
}

// The top row of the block at column x in a snapshot (-1: none there).
int BlockTop(const support::IndexedImage& snap, int x) {
  for (int y = 0; y < 182; ++y) {
    if (snap.at(x + 9, y) != 0) return y;
  }
  return -1;
}

// The final prompt takes no break code as its answer: a second later the
// table is still up, and only Esc pressed then ends the program.
void ExpectTableStaysUntilEsc(pid_t game, const std::string& window, const Expect& table,
                              const char* what) {
  // A deliberate hold: the second in which the table must stay.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_FALSE(support::Ended(game)) << what << ": the table was answered";
  AwaitScreen(window, table, what);
  ASSERT_TRUE(Tap(window, "Escape"));
  EXPECT_EQ(support::WaitExit(game, 20000), 0) << what;
}

class VorblixWindow : public XServerTest {};

TEST_F(VorblixWindow, PlayedWithKeysAsHeadlessShowsAndStores) {
  Folder headless, real;
  PlaceGame(headless.dir);
  PlaceGame(real.dir);

  const support::RunResult reference = RunHeadless(headless.dir, PlayedGameScript());
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  support::IndexedImage instructions, paused, dropped, entry, named, table;
  for (auto [name, image] : {std::pair{"instructions", &instructions},
                             {"paused", &paused},
                             {"dropped", &dropped},
                             {"entry", &entry},
                             {"named", &named},
                             {"table", &table}}) {
    ASSERT_TRUE(support::ReadIndexedPng(headless.dir + "/snap-" + name + ".png", image)) << name;
  }

  // Scale 2: a 640 x 480 window, each row of the picture 2.4 rows high.
  const pid_t game = StartIn(real.dir, {real.dir + "/VORBLIX.EXE"},
                             {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty()) << "the game's window did not appear";
  Shot shot;
  ASSERT_TRUE(TakeShot(window, &shot));
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.height, 480);

  AwaitScreen(window, {&instructions, kAroundTheWell, Never, 0}, "instructions, around the well");
  AwaitScreen(window, {&instructions, kWell, Never, 40}, "instructions, the texts");

  ASSERT_TRUE(Tap(window, "space"));
  ASSERT_TRUE(ShotUntil(
      window, [](const Shot& s) { return ColumnLit(s, 79); }, 20000, &shot))
      << "no block entered";
  // A tenth of a second of Right starts the slide, which goes on to the
  // next column (18 frames) by itself; P once it stands there.
  ASSERT_TRUE(Tap(window, "Right", "0.1"));
  ASSERT_TRUE(ShotUntil(
      window, [](const Shot& s) { return ColumnLit(s, 88) && !ColumnLit(s, 87); }, 20000, &shot))
      << "the block did not move one column";
  ASSERT_TRUE(Tap(window, "p"));
  AwaitScreen(window, {&paused, kAroundTheWell, FixedWhilePaused, 0}, "paused, around the well");

  // The block stood one column right of the middle (x 88) when P came,
  // at a height that depends on the real time it fell.
  const int snap_top = BlockTop(paused, 88);
  ASSERT_GE(snap_top, 0) << "no block at x 88 in the headless pause";
  EXPECT_EQ(BlockTop(paused, 70), -1);
  ASSERT_TRUE(TakeShot(window, &shot));
  EXPECT_FALSE(BlockRowsIn(shot, paused, 88, snap_top, 88).empty()) << "no grey block at x 88";
  EXPECT_TRUE(BlockRowsIn(shot, paused, 88, snap_top, 70).empty()) << "a block left at x 70";

  ASSERT_TRUE(Tap(window, "Escape"));  // ends the pause, not the game: PAUSED goes
  const auto letters_in_gap = [](const Shot& s) {
    const Placement place = PlaceIn(s, 320, 200);
    int lit = 0;
    for (int y = 62; y <= 137; ++y) {
      for (int x = 153; x <= 160; ++x) lit += !IsBlack(s.at(place.X(x), place.Y(y)));
    }
    return lit;
  };
  EXPECT_GT(letters_in_gap(shot), 30) << "PAUSED in the gap";
  ASSERT_TRUE(ShotUntil(
      window, [&](const Shot& s) { return letters_in_gap(s) == 0; }, 20000, &shot))
      << "the pause did not end";
  // Dropped, the block lands in the bottom row of its column (y 168) at
  // once, as headless has it; the next one enters above the same column.
  ASSERT_TRUE(Tap(window, "space"));
  AwaitScreen(window, {&dropped, {{86, 166, 107, 181}}, Never, 0}, "the dropped block");
  ASSERT_TRUE(Tap(window, "Escape"));  // ends the game: 0 points beat -1
  AwaitScreen(window, {&entry, kScreen, Never, 0}, "the name entry");
  // Each letter held a quarter of a second: the entry reads one key byte a
  // frame, and the keyboard repeats only after half a second.
  for (const char* key : {"a", "n", "n"}) ASSERT_TRUE(Tap(window, key));
  // The name is drawn from a fixed seed: its pixels are the same in both.
  AwaitScreen(window, {&named, kScreen, [](uint8_t i) { return i < 16 && i != 0; }, 0},
              "the typed name");
  // The table is drawn at once, so Enter's release comes on it: no answer.
  ASSERT_TRUE(Tap(window, "Return"));
  AwaitScreen(window, {&table, kScreen, Never, 0}, "the table");
  ExpectTableStaysUntilEsc(game, window, {&table, kScreen, Never, 0}, "after Enter's release");

  const auto stored = TableIn(real.dir + "/VORBLIX.HIS");
  EXPECT_EQ(stored[0].first, "ANN");
  EXPECT_EQ(stored[0].second, 0);
  EXPECT_EQ(stored[1].second, -1);
  const auto reference_table = TableIn(headless.dir + "/VORBLIX.HIS");
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_TRUE(stored[i] == reference_table[i]) << "entry " << i << " differs from headless";
  }
}

TEST_F(VorblixWindow, EscHeldFromTheGameIsReleasedOnTheTable) {
  Folder headless, real;
  // The default table: the 0 points of a game ended at once enter nothing,
  // so Esc leads straight to the table.
  support::PlaceGame(headless.dir);
  support::PlaceGame(real.dir);
  const support::RunResult reference = RunHeadless(
      headless.dir,
      "@10 snap instructions\n@20 tap Space\n@40 tap Esc\n@50 snap table\n@60 tap Esc\n");
  ASSERT_EQ(reference.exit_code, 0) << reference.err;
  support::IndexedImage instructions, table;
  ASSERT_TRUE(support::ReadIndexedPng(headless.dir + "/snap-instructions.png", &instructions));
  ASSERT_TRUE(support::ReadIndexedPng(headless.dir + "/snap-table.png", &table));

  const pid_t game = StartIn(real.dir, {real.dir + "/VORBLIX.EXE"},
                             {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty()) << "the game's window did not appear";
  AwaitScreen(window, {&instructions, kAroundTheWell, Never, 0}, "the instructions");
  ASSERT_TRUE(Tap(window, "space"));
  Shot shot;
  ASSERT_TRUE(ShotUntil(
      window, [](const Shot& s) { return ColumnLit(s, 79); }, 20000, &shot))
      << "no block entered";
  // Held a quarter of a second, well past the table's drawing (a frame), and
  // released well before the keyboard's repeat (half a second on) would
  // press Esc again.
  ASSERT_TRUE(Tap(window, "Escape"));
  // No name was drawn from seed 0 before it: the glyphs' noise follows the
  // clock-seeded game, as on the instructions.
  const Expect seen_table = {&table, kScreen, Never, 40};
  AwaitScreen(window, seen_table, "the table");
  ExpectTableStaysUntilEsc(game, window, seen_table, "after Esc's release");
}

// A window's place on the screen, as xwininfo gives it; false without one.
bool Placed(const std::string& window, int* x, int* y, int* width, int* height) {
  std::string out;
  const std::vector<std::string> argv = window == kWholeScreen
                                            ? std::vector<std::string>{"xwininfo", "-root"}
                                            : std::vector<std::string>{"xwininfo", "-id", window};
  if (support::RunCommand(argv, WindowEnvironment(), 5000, &out) != 0) return false;
  const auto value = [&](const std::string& name, int* into) {
    const size_t at = out.find(name);
    return at != std::string::npos && std::sscanf(out.c_str() + at + name.size(), "%d", into) == 1;
  };
  return value("Absolute upper-left X:", x) && value("Absolute upper-left Y:", y) &&
         value("Width:", width) && value("Height:", height);
}

// The window made while the game waits for its first mode set is sized for
// a 640-pixel mode; the game's 320-pixel picture then gives it its own size
// and the middle of the screen, where a window made for it would stand
// (left in the larger one's place it would sit against the screen's edge).
TEST_F(GameFolderTest, WindowOfTheFirstModeStandsInTheMiddle) {
  const pid_t game = StartIn(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                             {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(support::PictureShown(window, 10000));
  int screen_x = 0, screen_y = 0, screen_width = 0, screen_height = 0;
  ASSERT_TRUE(Placed(kWholeScreen, &screen_x, &screen_y, &screen_width, &screen_height));
  int x = 0, y = 0, width = 0, height = 0;
  EXPECT_TRUE(support::WaitFor(
      "the window in the middle at 640 x 480",
      [&] {
        return Placed(window, &x, &y, &width, &height) && width == 640 && height == 480 &&
               std::abs(2 * x + width - screen_width) <= 1 &&
               std::abs(2 * y + height - screen_height) <= 1;
      },
      5000))
      << width << " x " << height << " at " << x << "," << y;
  EXPECT_EQ(EndWithEscapes(game, window), 0);
}

}  // namespace
}  // namespace xserver_test
