// SPDX-License-Identifier: MIT
// Without a terminal the text mode is the window's: KW's keyboard test seen
// and typed into there (its standard input none at all), the game's exit
// screen kept in the window after the game until a key, the close button or
// its time is up, each compared cell by cell with the headless text
// snapshot of the same keys; the picture dimmed under "PAUSED" while the
// focus pause holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/default_palette.h"
#include "pc/video.h"
#include "tests/support/close_request.h"
#include "tests/support/game_files.h"
#include "tests/support/other_window.h"
#include "tests/support/wait.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

using support::WaitExit;

constexpr int kColumns = 80, kRows = 25;

// A headless text snapshot: per cell whether it shows a character, and its
// attribute; the cursor's cell.
struct TextSnap {
  bool shows[kRows][kColumns] = {};
  uint8_t attribute[kRows][kColumns] = {};
  int cursor_column = -1, cursor_row = -1;
};

// The code points of a UTF-8 line.
std::vector<uint32_t> CodePoints(const std::string& line) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < line.size();) {
    const auto c = static_cast<unsigned char>(line[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t point = length == 1 ? c : c & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < line.size(); ++k)
      point = point << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
    out.push_back(point);
    i += length;
  }
  return out;
}

bool ReadTextSnap(const std::string& path, TextSnap* snap) {
  std::istringstream in(support::ReadFile(path));
  std::string line;
  for (int row = 0; row < kRows; ++row) {
    if (!std::getline(in, line)) return false;
    const std::vector<uint32_t> points = CodePoints(line);
    if (points.size() != kColumns) return false;
    for (int column = 0; column < kColumns; ++column)
      snap->shows[row][column] = points[column] != 0x20 && points[column] != 0xA0;
  }
  for (int row = 0; row < kRows; ++row) {
    if (!std::getline(in, line) || line.size() != 2 * kColumns) return false;
    for (int column = 0; column < kColumns; ++column)
      snap->attribute[row][column] =
          static_cast<uint8_t>(std::stoi(line.substr(2 * column, 2), nullptr, 16));
  }
  if (!std::getline(in, line)) return false;
  return std::sscanf(line.c_str(), "cursor %d %d", &snap->cursor_column, &snap->cursor_row) == 2 &&
         (--snap->cursor_column, --snap->cursor_row, true);
}

uint32_t TextColour(int index) {
  uint32_t rgb = 0;
  for (int k = 0; k < 3; ++k)
    rgb = rgb << 8 | pc::detail::EightBitComponent(pc::detail::kDefaultPalette[index * 3 + k]);
  return rgb;
}

int Distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    sum += d * d;
  }
  return sum;
}

// True when `pixel` (x, y of the 720 x 400 text picture to RGB) shows the
// snapshot: each cell's inside (its edges left to the stretch's
// filter) of the background's colour where the snapshot's cell is blank,
// and with pixels nearer the character's colour than the background's
// where it shows a character (a block may leave no background). The cursor's cell and blinking
// cells, which change with time, are left out.
template <typename Pixel>
bool ShowsText(const Pixel& pixel, const TextSnap& snap, std::string* why) {
  int shown_cells = 0;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const uint8_t attribute = snap.attribute[row][column];
      if ((attribute & 0x80) || (row == snap.cursor_row && column == snap.cursor_column)) continue;
      const uint32_t fg = TextColour(attribute & 15), bg = TextColour(attribute >> 4 & 7);
      int ink = 0, paper = 0;
      for (int y = row * 16 + 1; y <= row * 16 + 14; ++y) {
        for (int x = column * 9 + 1; x <= column * 9 + 7; ++x) {
          const uint32_t got = pixel(x, y);
          if (SameColour(got, bg)) {
            ++paper;
          } else if (fg != bg && Distance(got, fg) < Distance(got, bg)) {
            ++ink;
          }
        }
      }
      const bool shows = snap.shows[row][column] && fg != bg;
      if (shows ? ink == 0 : paper != 7 * 14) {
        *why = "cell " + std::to_string(column) + "," + std::to_string(row) + ": " +
               (shows ? "no character" : "not blank") + " (" + std::to_string(ink) + " ink, " +
               std::to_string(paper) + " background)";
        return false;
      }
      shown_cells += shows;
    }
  }
  if (shown_cells == 0) {
    *why = "the snapshot shows nothing";
    return false;
  }
  return true;
}

// The window shows the snapshot in its 4:3 rectangle.
bool ShowsText(const Shot& shot, const TextSnap& snap, std::string* why) {
  const Placement place = PlaceIn(shot, 720, 400);
  return ShowsText([&](int x, int y) { return shot.at(place.X(x), place.Y(y)); }, snap, why);
}

// Screenshots of the window until it shows the snapshot (true) or 20 s.
bool AwaitText(const std::string& window, const TextSnap& snap, std::string* why) {
  Shot shot;
  const bool seen = support::ShotUntil(
      window, [&](const Shot& s) { return s.width > 0 && ShowsText(s, snap, why); }, 20000, &shot);
  if (!seen && why->empty()) *why = "no screenshot";
  return seen;
}

class TextWindow : public PictureFolderTest {};

TEST_F(TextWindow, KeyboardTestIsSeenAndTypedIntoInTheWindow) {
  support::RunOptions options;
  options.args = {"&", "pic"};
  const support::RunResult headless = support::RunHeadless(
      support::BuiltProgram("kw8"), folder.dir,
      "@10 tap A\n@20 tap Enter\n@30 snap keys\n@40 tap Esc\n@50 tap 2\n", options);
  ASSERT_EQ(headless.exit_code, 2) << headless.err;
  TextSnap snap;
  ASSERT_TRUE(ReadTextSnap(folder.dir + "/snap-keys.txt", &snap));

  // Standard input is /dev/null, standard output no terminal: a file
  // manager's start. The keys can only come from the window.
  const pid_t kw =
      StartIn(folder.dir, {support::BuiltProgram("kw8"), "&", "pic"},
              {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SNAPSHOT", folder.dir + "/shot-"}});
  const std::string window = FindWindow("KW");
  ASSERT_FALSE(window.empty()) << "the keyboard test opened no window";
  ASSERT_TRUE(Keys(window, {"key", "--delay", "100", "a", "Return"}));
  std::string why;
  EXPECT_TRUE(AwaitText(window, snap, &why)) << why;
  // F12 takes the text screen the window shows, at the VGA's 720 x 400.
  ASSERT_TRUE(Keys(window, {"key", "F12"}));
  std::string shot_name;
  ASSERT_TRUE(support::WaitFor("the screenshot", [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir)) {
      if (entry.path().filename().string().rfind("shot-", 0) == 0) shot_name = entry.path();
    }
    return !shot_name.empty();
  }));
  support::IndexedImage text_shot;
  ASSERT_TRUE(support::ReadIndexedPng(shot_name, &text_shot));
  ASSERT_EQ(text_shot.width, 720);
  ASSERT_EQ(text_shot.height, 400);
  EXPECT_TRUE(ShowsText([&](int x, int y) { return Rgb(text_shot, x, y); }, snap, &why)) << why;
  ASSERT_TRUE(Keys(window, {"key", "Escape"}));
  // The picture follows in the same window; 2 is kw8's key.
  support::IndexedImage picture;
  ASSERT_TRUE(HeadlessPicture(folder.dir, &picture, &why)) << why;
  Shot shot;
  EXPECT_TRUE(support::ShotUntil(
      window,
      [&](const Shot& s) {
        return Compare(s, picture, {{0, 0, 319, 199}}, [](uint8_t) { return true; }).exact_wrong ==
               0;
      },
      20000, &shot))
      << "the picture after the keyboard test";
  ASSERT_TRUE(Keys(window, {"key", "2"}));
  EXPECT_EQ(WaitExit(kw, 20000), 2);
}

class ExitScreen : public GameFolderTest {
 protected:
  // The game played to its exit screen in a window, which shows it as the
  // headless run of the same keys has it; its pid, the window in *window.
  pid_t PlayToExitScreen(std::string* window) {
    support::RunOptions options;
    options.env = {{"PCHOST_SNAPSHOT_EXIT", "exit"}};
    const support::RunResult headless =
        support::RunHeadless(folder.dir + "/VORBLIX.EXE", folder.dir,
                             "@20 tap Space\n@40 tap Esc\n@80 tap Esc\n", options);
    EXPECT_EQ(headless.exit_code, 0) << headless.err;
    TextSnap snap;
    EXPECT_TRUE(ReadTextSnap(folder.dir + "/snap-exit.txt", &snap));
    const pid_t game = StartIn(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                               {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}});
    *window = FindWindow("VORBLIX");
    if (window->empty()) return game;
    // Space leaves the instructions, Esc ends the game, Esc leaves the table.
    for (const char* key : {"space", "Escape", "Escape"}) {
      Keys(*window, {"keydown", key, "sleep", "0.1", "keyup", key, "sleep", "0.6"});
    }
    std::string why;
    EXPECT_TRUE(AwaitText(*window, snap, &why)) << why;
    return game;
  }
};

TEST_F(ExitScreen, StaysInTheGamesWindowUntilItsTimeIsUp) {
  std::string window;
  const pid_t game = PlayToExitScreen(&window);
  ASSERT_FALSE(window.empty());
  const auto shown = std::chrono::steady_clock::now();
  Shot shot;
  ASSERT_TRUE(support::TakeShot(window, &shot));
  EXPECT_EQ(shot.width, 640) << "the game's own window";
  EXPECT_EQ(WaitExit(game, 20000), 0);
  const auto held = std::chrono::steady_clock::now() - shown;
  EXPECT_LT(held, std::chrono::seconds(6)) << "held past its time";
}

TEST_F(ExitScreen, EndsAtAKeyOrTheCloseButton) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "the close button" : "a key");
    std::string window;
    const pid_t game = PlayToExitScreen(&window);
    ASSERT_FALSE(window.empty());
    const auto asked = std::chrono::steady_clock::now();
    if (close) {
      ASSERT_TRUE(support::RequestClose(window));
    } else {
      ASSERT_TRUE(Keys(window, {"key", "x"}));
    }
    EXPECT_EQ(WaitExit(game, 20000), 0);
    // Well before the 3 s the screen stays on its own.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1500));
  }
}

TEST_F(GameFolderTest, FocusPauseShowsOnThePicture) {
  const pid_t game = StartIn(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                             {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Keys(window, {"keydown", "space", "sleep", "0.1", "keyup", "space"}));
  support::OtherWindow other;
  ASSERT_TRUE(other.Open());
  ASSERT_TRUE(support::Focus(other.id()));
  ASSERT_TRUE(TitleBecomes(window, "VORBLIX (paused)"));
  // Dimmed: nothing brighter than a third away from the middle, where the
  // word stands in white.
  const auto paused = [](const Shot& s, std::string* why) {
    int white = 0;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const uint32_t rgb = s.at(x, y);
        if (std::abs(x - s.width / 2) <= s.width / 8 &&
            std::abs(y - s.height / 2) <= s.height / 8) {
          white += rgb == 0xFFFFFFu;
        } else if ((rgb >> 16 & 0xFF) > 0x5A || (rgb >> 8 & 0xFF) > 0x5A || (rgb & 0xFF) > 0x5A) {
          *why = "not dimmed at " + std::to_string(x) + "," + std::to_string(y);
          return false;
        }
      }
    }
    *why = std::to_string(white) + " white pixels in the middle";
    return white > 200;
  };
  std::string why;
  Shot shot;
  EXPECT_TRUE(support::ShotUntil(
      window, [&](const Shot& s) { return paused(s, &why); }, 10000, &shot))
      << why;
  // Back: the picture is the game's again.
  ASSERT_TRUE(support::Focus(window));
  ASSERT_TRUE(TitleBecomes(window, "VORBLIX"));
  EXPECT_TRUE(support::ShotUntil(
      window, [&](const Shot& s) { return !paused(s, &why); }, 10000, &shot));
  EXPECT_EQ(EndWithEscapes(game, window), 0);
}

}  // namespace
}  // namespace xserver_test
