// SPDX-License-Identifier: MIT
// The menu's entry 2 with the real game, headless: the last recording in
// the player's data folder replayed from the table its game started from,
// to the same table, by a copy of the game in a folder of its own, while
// the player's own table stays as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using support::ReadFile;
using support::WriteFile;

constexpr char kClock[] = "10:00:00.00";

// A game played to its end, the name AC entered over the stored -1s, the
// table shown and snapped; then the recording ends, as a headless script
// runs out (exit code 124), which stops the menu after the replay.
std::string Recording() {
  std::string keys = std::string("# recorded in a window: program \"vorblix\", parameters \"\"\n") +
                     "# PCHOST_CLOCK=" + kClock + "\n@20 tap Space\n";
  for (int tick = 30; tick < 99; tick += 3) keys += "@" + std::to_string(tick) + " press Space\n";
  return keys +
         "@99 release Space\n@410 tap Space\n@430 type AB\n@440 tap Backspace\n"
         "@450 type C\n@470 tap Enter\n@480 snap table\n";
}

TEST(MenuReplay, EntryTwoReplaysTheLastRecordedGameToTheSameTable) {
  const support::TempFolder folder("replay");
  const std::string& dir = folder.dir;
  for (const char* file :
       {"kw3", "kw6", "kw8", "menu.gif", "games.gif", "back.gif", "nogame.gif", "vorblix"}) {
    support::CopyProgram(support::BuiltProgram(file), dir + "/" + file);
  }
  // The player's own table beside the game: twelve scores of 0, under
  // which the game would ask for no name.
  const std::string own = dir + "/VORBLIX.HIS";
  WriteFile(own, std::string(1020, '\0'));
  const std::string own_before = ReadFile(own);
  const std::string recordings = dir + "/data/vorblix/recordings";
  fs::create_directories(recordings);
  // An older recording, and the last one with the table it started from.
  WriteFile(recordings + "/game-20270101-090000.keys", "@10 tap Esc\n@20 tap Esc\n");
  WriteFile(recordings + "/game-20270101-100000.keys", Recording());
  WriteFile(recordings + "/game-20270101-100000.HIS", support::GarbledTableOfMinusOnes());
  fs::last_write_time(recordings + "/game-20270101-090000.keys",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));

  WriteFile(dir + "/menu.keys", "@10 tap 2\n");
  support::RunOptions options;
  options.args = {std::string(FIXTURE_DIR) + "/../../menu/menu.sh", dir};
  options.working_dir = dir;
  options.env = support::HeadlessSettings(dir + "/menu.keys", dir + "/menu-");
  options.env.emplace_back("XDG_DATA_HOME", dir + "/data");
  // With the table the game started from, and without one (a first game):
  // never the player's, which stands in the menu's current folder.
  for (const bool with_table : {true, false}) {
    if (!with_table) fs::remove(recordings + "/game-20270101-100000.HIS");
    fs::remove(dir + "/menu-table.png");
    const support::RunResult menu = support::RunProgram("/bin/sh", options);
    EXPECT_EQ(menu.exit_code, 124) << menu.err;
    EXPECT_EQ(menu.err, "headless: key script exhausted\n") << "the replay's own end, no more";

    // The same recording run headless by hand, in a folder holding the
    // table its game started from.
    const support::TempFolder reference("reference");
    support::PlaceGame(reference.dir);
    if (with_table) WriteFile(reference.dir + "/VORBLIX.HIS", support::GarbledTableOfMinusOnes());
    support::RunOptions direct;
    direct.env = {{"PCHOST_CLOCK", kClock}};
    const support::RunResult run =
        support::RunHeadless(reference.dir + "/VORBLIX.EXE", reference.dir, Recording(), direct);
    EXPECT_EQ(run.exit_code, 124) << run.err;

    const std::string replayed = ReadFile(dir + "/menu-table.png");
    ASSERT_FALSE(replayed.empty()) << "the replay showed no table";
    EXPECT_EQ(replayed, ReadFile(reference.dir + "/snap-table.png")) << with_table;
    EXPECT_EQ(ReadFile(own), own_before) << "the player's table is not the replay's";
  }
  EXPECT_EQ(support::Entries(dir).count("snap-table.png"), 0u);
}

}  // namespace
