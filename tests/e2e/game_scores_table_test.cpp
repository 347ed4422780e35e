// SPDX-License-Identifier: MIT
// The high-score screens of the real game, headless: a game played to its
// end by dropping every block into one column, the name typed with a
// correction, the table, the file written at the end and read back by the
// next run, and the text screen the program leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_play_run.h"
#include "tests/support/game_files.h"

namespace e2e::game {
namespace {

constexpr const char* kClock = "10:00:00.00";

// The first game: instructions away, every block dropped (repeated Space
// makes) until the column is nearly full, the last blocks falling on their
// own to the end of the game; a key leaves GAME OVER; the score of 0 beats
// the stored -1, so the name is asked: "AB", Backspace, "C", Enter.
std::string FirstRunKeys() {
  std::string keys = "# play to game over, enter AC, quit on the table\n@20 tap Space\n";
  for (int tick = 30; tick < 99; tick += 3) keys += "@" + std::to_string(tick) + " press Space\n";
  return keys + R"(@99 release Space
@400 snap gameover
@410 tap Space
@430 type AB
@440 tap Backspace
@450 type C
@460 snap entry
@470 tap Enter
@480 snap table
@490 tap Esc
)";
}

// The second run: Esc ends the game at once with 0 points, which again
// beats the -1 entries but not the stored 0; Esc and its release do not
// leave the name entry, Enter at once enters an empty name below it.
constexpr const char* kSecondRun = R"(# quit the game, enter an empty name, quit on the table
@20 tap Space
@40 tap Esc
@50 snap entry
@60 tap Enter
@70 snap table
@80 tap Esc
)";

// Glyph rows of the font, most significant of width bits leftmost.
struct Glyph {
  int width;
  uint16_t rows[9];
};
constexpr Glyph kA = {7, {0x18, 0x3C, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x00, 0x00}};
constexpr Glyph kC = {8, {0x3C, 0x66, 0xC0, 0xC0, 0xC0, 0x66, 0x3C, 0x00, 0x00}};

// The pixels an outlined text covers: every ink pixel of every glyph, moved
// by one pixel in each of the eight directions and not at all.
std::vector<std::vector<bool>> OutlinedInk(const std::vector<Glyph>& text, int x, int y, int width,
                                           int height) {
  std::vector<std::vector<bool>> ink(height, std::vector<bool>(width, false));
  int pen = x;
  for (const Glyph& g : text) {
    for (int r = 1; r <= 9; ++r) {
      for (int c = 1; c <= g.width; ++c) {
        if (((g.rows[r - 1] >> (g.width - c)) & 1) == 0) continue;
        for (int oy = -1; oy <= 1; ++oy) {
          for (int ox = -1; ox <= 1; ++ox) {
            const int px = pen + c + ox, py = y + r + oy;
            if (px >= 0 && px < width && py >= 0 && py < height) ink[py][px] = true;
          }
        }
      }
    }
    pen += g.width;
  }
  return ink;
}

// Every pixel of a rectangle lies in [low, high] or is 0; true when at least
// one of them is not 0.
::testing::AssertionResult InkInRamp(const IndexedImage& image, int x0, int y0, int x1, int y1,
                                     int low, int high) {
  bool any = false;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int v = image.at(x, y);
      if (v == 0) continue;
      any = true;
      if (v < low || v > high) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << v;
      }
    }
  }
  if (!any) return ::testing::AssertionFailure() << "no ink at all";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Blank(const IndexedImage& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (image.at(x, y) != 0) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << int{image.at(x, y)};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Rows of the table: y = 38 + 10 j; names from x 24, scores end at x 295,
// the frame's bricks up to x 15 and from x 304.
int RowY(int j) {
  return 38 + 10 * j;
}

class ScoresTable : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir_ + "/VORBLIX.HIS", support::GarbledTableOfMinusOnes()); }
  IndexedImage Snap(const std::string& name) const {
    IndexedImage image;
    EXPECT_TRUE(support::ReadIndexedPng(dir_ + "/snap-" + name + ".png", &image)) << name;
    return image;
  }
  // The screen the game said it showed at snapshot name.
  std::string ScreenAt(const std::string& name) const {
    return json::ReadState(dir_ + "/snap-" + name + ".state.json")["screen"].text;
  }
  RunResult Run(const std::string& keys) {
    return RunIn(dir_, keys, kClock, {}, {{"PCHOST_SNAPSHOT_EXIT", "exit"}});
  }
  const std::shared_ptr<support::TempFolder> folder_ = GameFolder();
  const std::string dir_ = folder_->dir;
};

TEST_F(ScoresTable, NameTypedAfterGameOverIsStoredAndShownByTheNextRun) {
  const RunResult first = Run(FirstRunKeys());
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(ReadFile(dir_ + "/VORBLIX.HIS").size(), 1020u);
  EXPECT_EQ(ScreenAt("gameover"), "gameover");
  EXPECT_EQ(ScreenAt("entry"), "entry");
  EXPECT_EQ(ScreenAt("table"), "table");

  // The entry panel in its brick frame, the name in the blue-grey ramp.
  const IndexedImage entry = Snap("entry");
  ASSERT_EQ(entry.width, 320);
  EXPECT_GE(entry.at(80, 64), 44);
  EXPECT_LE(entry.at(80, 64), 49);
  EXPECT_TRUE(InkInRamp(entry, 100, 117, 114, 128, 1, 15));
  EXPECT_TRUE(Blank(entry, 117, 117, 150, 128));  // "AC" ends at 115, the cursor's place

  // The new entry is row 0, the only row drawn in the blue-grey ramp.
  const IndexedImage table = Snap("table");
  EXPECT_TRUE(InkInRamp(table, 24, RowY(0), 295, RowY(0) + 9, 1, 15));
  for (int j = 1; j < 12; ++j) {
    EXPECT_TRUE(InkInRamp(table, 24, RowY(j), 295, RowY(j) + 9, 16, 31)) << "row " << j;
  }

  const RunResult second = Run(kSecondRun);
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(ReadFile(dir_ + "/VORBLIX.HIS").size(), 1020u);
  EXPECT_EQ(ScreenAt("entry"), "entry");
  EXPECT_GE(Snap("entry").at(80, 64), 44);

  const IndexedImage again = Snap("table");
  // Row 0 is the stored "AC", now in the gold ramp, where every pixel the
  // glyphs cover is lit: exactly the outlined shapes of A and C.
  const auto ink = OutlinedInk({kA, kC}, 24, RowY(0), 320, 200);
  for (int y = RowY(0) - 1; y <= RowY(0) + 9; ++y) {
    for (int x = 23; x <= 41; ++x) {
      EXPECT_EQ(again.at(x, y) != 0, ink[y][x]) << "(" << x << ", " << y << ")";
      if (ink[y][x]) {
        EXPECT_GE(again.at(x, y), 16);
      }
    }
  }
  // Row 1 is the new, empty name: only its leaders, from x 32, and its 0.
  EXPECT_TRUE(Blank(again, 16, RowY(1), 31, RowY(1) + 9));
  EXPECT_TRUE(InkInRamp(again, 32, RowY(1), 295, RowY(1) + 9, 1, 15));
  EXPECT_NE(again.at(33, RowY(1) + 7), 0);
  // However wide the stored names, nothing reaches past the row's ends.
  EXPECT_TRUE(Blank(again, 16, RowY(0) - 1, 23, RowY(11) + 10));
  EXPECT_TRUE(Blank(again, 296, RowY(0) - 1, 303, RowY(11) + 10));
}

TEST_F(ScoresTable, EndsOnTheBannerWithTheCursorUnderIt) {
  const RunResult run = Run(kSecondRun);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::vector<std::string> lines = Lines(ReadFile(dir_ + "/snap-exit.txt"));
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[1].substr(0, 3), "\xE2\x96\x88");  // a full block on the frame's side
  EXPECT_NE(lines[1].find("VORBLIX version 1.2"), std::string::npos);
  EXPECT_NE(lines[3].find("This game is freeware!"), std::string::npos);
  // Row 4's attributes: blue background, yellow for columns 30 to 51.
  const std::string& attributes = lines[25 + 3];
  EXPECT_EQ(attributes.substr(2 * 28, 2), "1F");
  EXPECT_EQ(attributes.substr(2 * 29, 2 * 22), Repeat("1E", 22));
  EXPECT_EQ(attributes.substr(2 * 51, 2), "1F");
  // Under the banner: light grey on black, and the prompt's row is empty.
  EXPECT_EQ(lines[25 + 7], Repeat("07", 80));
  EXPECT_EQ(lines[7], std::string(80, ' '));
  EXPECT_EQ(lines[50], "cursor 1 8");
}

// Straight to the name entry (0 beats the stored -1): "=" and an arrow add
// nothing, and from x 220 on no more characters are taken.
constexpr const char* kLongNameRun = R"(# type W = Left W, then many W
@20 tap Space
@40 tap Esc
@50 type W=
@55 tap Left
@60 type W
@70 snap short
@80 type WWWWWWWWWWWWWWWWWWWW
@110 snap long
@120 tap Enter
@130 tap Esc
)";

TEST_F(ScoresTable, NameTakesOnlyItsCharactersAndStopsAtX220) {
  const RunResult run = Run(kLongNameRun);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // "WW": W is 9 wide, so the name ends at 118, where the cursor stands.
  const IndexedImage shorter = Snap("short");
  EXPECT_TRUE(InkInRamp(shorter, 100, 117, 118, 128, 1, 15));
  EXPECT_TRUE(Blank(shorter, 119, 117, 231, 128));
  // The pen passes 220 with the 14th W, at 226; the other eight are dropped.
  const IndexedImage longer = Snap("long");
  EXPECT_TRUE(InkInRamp(longer, 210, 117, 226, 128, 1, 15));
  EXPECT_TRUE(Blank(longer, 227, 117, 231, 128));  // the panel's right bricks start at 232
}

// The final prompt answers only a key pressed while it waits. The table is
// drawn in the frame of the key that led to it, so that key's release comes
// on the table and must leave it standing.
TEST_F(ScoresTable, EnterThatAcceptedTheNameIsReleasedOnTheTable) {
  // 0 beats the stored -1: the name entry, Enter accepts "AB" and is held
  // until the table has been drawn.
  const RunResult run = Run(R"(@20 tap Space
@40 tap Esc
@50 type AB
@60 press Enter
@62 snap held
@70 release Enter
@90 snap released
@100 press Esc
@200 snap late
)");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ScreenAt("held"), "table");
  EXPECT_EQ(ScreenAt("released"), "table");
  EXPECT_TRUE(InkInRamp(Snap("released"), 24, RowY(0), 295, RowY(0) + 9, 1, 15))
      << "the new name's row";
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/snap-late.png")) << "Esc pressed did not quit";
  EXPECT_NE(ReadFile(dir_ + "/snap-exit.txt").find("This game is freeware!"), std::string::npos);
}

TEST(ScoresPrompt, EscHeldFromTheGameIntoTheTableIsReleasedThere) {
  // The default table's 0 points are not beaten by a game ended at once:
  // Esc goes straight to the table and stays down there for a second.
  const GameRun run = RunGame(R"(@20 tap Space
@40 press Esc
@45 snap held
@110 release Esc
@130 snap released
@140 press Esc
@141 release Esc
@200 snap late
)",
                              kClock, {}, {{"PCHOST_SNAPSHOT_EXIT", "exit"}});
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(ReadState(run, "held")["screen"].text, "table");
  EXPECT_EQ(ReadState(run, "released")["screen"].text, "table");
  EXPECT_FALSE(std::filesystem::exists(run.dir + "/snap-late.png")) << "Esc pressed did not quit";
  EXPECT_NE(ReadFile(run.dir + "/snap-exit.txt").find("cursor 1 8"), std::string::npos);
}

TEST(ScoresPrompt, BreakCodesAndThePrefixAreNoAnswerAndMakeCodesAre) {
  struct Case {
    const char* what;
    const char* keys;    // on the table, from tick 50 on
    const char* screen;  // at tick 60; "" once the program has ended
  };
  const Case cases[] = {
      {"Esc's break code", "@50 byte 81\n", "table"},
      {"Enter's break code", "@50 byte 9C\n", "table"},
      {"the grey keys' prefix", "@50 byte E0\n", "table"},
      {"the highest byte", "@50 byte FF\n", "table"},
      {"a grey key released", "@50 byte E0\n@50 byte CD\n", "table"},
      {"a grey key pressed", "@50 press Right\n", "playing"},
      {"the prefix, then a make code", "@50 byte E0\n@55 byte 4D\n", "playing"},
      {"Space pressed", "@50 press Space\n", "playing"},
      {"A pressed", "@50 press A\n", "playing"},
      {"Esc pressed", "@50 press Esc\n", ""},
  };
  for (const Case& c : cases) {
    // Reached with Esc, released at once: the release is the first byte the
    // prompt sees. A close request ends whatever is left.
    const GameRun run = RunGame(std::string("@20 tap Space\n@40 tap Esc\n") + c.keys +
                                "@60 snap after\n@70 close\n");
    EXPECT_EQ(run.result.exit_code, 0) << c.what << ": " << run.result.err;
    EXPECT_EQ(ReadState(run, "after")["screen"].text, c.screen) << c.what;
  }
}

TEST(ScoresNoVga, MessageStaysReadableUnderTheBannerAndTheTableIsWritten) {
  const auto folder = GameFolder();
  const std::string& dir = folder->dir;
  support::RunOptions options;
  options.working_dir = dir;
  options.env = {{"PCHOST_VIDEO", "none"},
                 {"PCHOST_SNAPSHOT", dir + "/snap-"},
                 {"PCHOST_SNAPSHOT_EXIT", "exit"}};
  const RunResult run = support::RunProgram(dir + "/VORBLIX.EXE", options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("VGA required!\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "/VORBLIX.HIS").size(), 1020u);
  const std::vector<std::string> lines = Lines(ReadFile(dir + "/snap-exit.txt"));
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_NE(lines[3].find("This game is freeware!"), std::string::npos);
  EXPECT_EQ(lines[7].substr(0, 14), "VGA required! ");
  EXPECT_EQ(lines[25 + 7].substr(0, 26), "07070707070707070707070707");
  EXPECT_EQ(lines[50], "cursor 1 9");
}

}  // namespace
}  // namespace e2e::game
