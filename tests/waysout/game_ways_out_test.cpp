// SPDX-License-Identifier: MIT
// Every way out of VORBLIX, at every screen: the script's close request
// headless, and SIGINT, SIGTERM and the window's close button on a private
// X server. Each run must end through the game's own ending (exit code 0,
// the table saved) and leave the terminal, the folder and the process table
// as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/close_request.h"
#include "tests/support/display_test.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/state_json.h"
#include "tests/support/terminal_run.h"
#include "tests/support/window_shot.h"
#include "tests/support/x_display.h"

namespace waysout_test {
namespace {

using support::TerminalRun;

constexpr uintmax_t kScoreFileBytes = 12 * 85;

// The golden full game's keys, cut at `tick`: every line before it but its
// snapshots, then `extra`.
std::string GameScriptUpTo(int tick, const std::string& extra) {
  std::istringstream file(support::ReadFile(GOLDEN_GAME_KEYS));
  std::string line, script;
  while (std::getline(file, line)) {
    if (line.size() > 1 && line[0] == '@' && std::stoi(line.substr(1)) >= tick) break;
    if (line.find(" snap ") == std::string::npos) script += line + "\n";
  }
  return script + extra;
}

struct Outcome : support::TerminalOutcome {
  std::set<std::string> entries;  // what the folder holds after the run
  uintmax_t score_file_bytes = 0;
};

// Runs a copy of the game in a fresh folder (so its score file lands there
// and nowhere else) on a terminal; `drive` does what the user does.
Outcome RunGame(const support::Environment& settings,
                const std::function<void(TerminalRun*)>& drive, const std::string& script = "") {
  Outcome outcome;
  const support::TempFolder folder("waysout");
  const std::string& dir = folder.dir;
  EXPECT_FALSE(dir.empty());
  support::CopyProgram(VORBLIX, dir + "/vorblix");
  support::Environment extra = settings;
  if (!script.empty()) {
    support::WriteFile(dir + "/play.keys", script);
    extra.emplace_back("PCHOST_KEYS", dir + "/play.keys");
  }
  static_cast<support::TerminalOutcome&>(outcome) =
      support::RunOnTerminal({dir + "/vorblix"}, support::ChildEnvironment(extra), dir, drive);
  std::filesystem::remove(dir + "/play.keys");
  outcome.entries = support::Entries(dir);
  std::error_code error;
  outcome.score_file_bytes = std::filesystem::file_size(dir + "/VORBLIX.HIS", error);
  return outcome;
}

// Whether the table is written: yes once it was read when the request came;
// no before that (the default table written over a file not yet read would
// lose it); either for a signal raced against the start-up delay.
enum class Saved { kYes, kNo, kEither };

void ExpectCleanEnd(const Outcome& outcome, Saved saved = Saved::kYes) {
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.mode_change, "");
  EXPECT_EQ(outcome.left_set, "");
  EXPECT_TRUE(outcome.left_running.empty()) << outcome.left_running.size() << " left running";
  // The copy and its table, no temporary of the save.
  const bool has_table = outcome.entries.size() == 2 && *outcome.entries.begin() == "VORBLIX.HIS";
  if (saved == Saved::kYes || (saved == Saved::kEither && has_table)) {
    EXPECT_EQ(outcome.entries, (std::set<std::string>{"VORBLIX.HIS", "vorblix"}));
    EXPECT_EQ(outcome.score_file_bytes, kScoreFileBytes);
  } else {
    EXPECT_EQ(outcome.entries, std::set<std::string>{"vorblix"});
  }
  EXPECT_NE(outcome.output.find("VORBLIX version 1.2"), std::string::npos);
}

TEST(GameWaysOutHeadless, CloseAtEveryScreenEndsThroughTheEnding) {
  // Ticks of the golden game (clock 09:00:00.00): the instructions until
  // 20, play from 21, the well full at 2189, the name typed from 2234, the
  // table from 2275. A snapshot at the close's tick names the screen.
  struct Case {
    const char* screen;  // as the snapshot names it
    int tick;
    const char* before;  // keys of this case before the close
  } cases[] = {
      {"text", 3, ""},  // the start-up delay, before the graphics mode
      {"instructions", 15, ""}, {"playing", 100, ""}, {"paused", 110, "@100 tap P\n"},
      {"gameover", 2196, ""},   {"entry", 2240, ""},  {"table", 2280, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const support::TempFolder snaps("waysout");
    const std::string at = "@" + std::to_string(c.tick);
    // The paused case takes the golden keys up to its P only (a later key
    // would go on).
    const std::string script =
        GameScriptUpTo(*c.before ? 100 : c.tick, c.before) + at + " snap where\n" + at + " close\n";
    const Outcome outcome = RunGame(
        {{"PCHOST_VIDEO", "headless"},
         {"PCHOST_CLOCK", "09:00:00.00"},
         {"PCHOST_SNAPSHOT", snaps.dir + "/"}},
        [](TerminalRun*) {}, script);
    ExpectCleanEnd(outcome, c.tick < 10 ? Saved::kNo : Saved::kYes);
    if (c.tick >= 10) {
      EXPECT_EQ(support::json::ReadState(snaps.dir + "/where.state.json")["screen"].text, c.screen);
    }
  }
}

// The ways out of a real window: a signal from outside, or the close button.
enum class Way { kSigint, kSigterm, kCloseButton };

const char* WayName(Way way) {
  return way == Way::kSigint ? "SIGINT" : way == Way::kSigterm ? "SIGTERM" : "close button";
}

class GameWaysOutWindow : public support::DisplayTest {
 protected:
  // `reach` takes the game from its window's first picture to the screen,
  // where it stays for `settle_ms`; `after` runs once the game has ended.
  void AtScreen(
      const char* screen, const std::function<void(const std::string&)>& reach, int settle_ms = 600,
      const std::function<void()>& after = [] {}) {
    for (Way way : {Way::kSigint, Way::kSigterm, Way::kCloseButton}) {
      SCOPED_TRACE(std::string(screen) + ", " + WayName(way));
      const Outcome outcome = RunGame(support::WindowSettings(), [&](TerminalRun* run) {
        const std::string window = support::FindWindow("VORBLIX");
        ASSERT_FALSE(window.empty()) << "no window";
        reach(window);
        // A deliberate hold at the screen, as a user stays on it, the
        // terminal's output read meanwhile.
        support::Pump(run, settle_ms);
        const std::vector<pid_t> alive = support::SessionMembers(run->pid);
        EXPECT_NE(std::find(alive.begin(), alive.end(), run->pid), alive.end())
            << "the game left the screen by itself";
        if (way == Way::kCloseButton) {
          EXPECT_TRUE(support::RequestClose(window));
        } else {
          kill(run->pid, way == Way::kSigint ? SIGINT : SIGTERM);
        }
      });
      after();
      ExpectCleanEnd(outcome);
    }
  }

  // The keys typed, then a wait for the picture they change: the game
  // has taken them.
  void Keys(const std::string& window, const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key"};
    args.insert(args.end(), keys.begin(), keys.end());
    EXPECT_TRUE(support::KeysChangeThePicture(window, args)) << keys.front();
  }
};

TEST_F(GameWaysOutWindow, SignalInTheStartUpDelay) {
  // The window is not open yet: only a signal can ask. It lands in the
  // 100 ms after the banner.
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    const Outcome outcome = RunGame(support::WindowSettings(), [&](TerminalRun* run) {
      EXPECT_TRUE(support::WaitForOutput(run, "VORBLIX version 1.2", 20000));
      kill(run->pid, signal_number);
    });
    ExpectCleanEnd(outcome, Saved::kEither);
  }
}

TEST_F(GameWaysOutWindow, Instructions) {
  AtScreen("instructions", [](const std::string& window) {
    EXPECT_TRUE(support::PictureShown(window)) << "the instructions";
  });
}

TEST_F(GameWaysOutWindow, Playing) {
  AtScreen("playing", [&](const std::string& window) { Keys(window, {"space"}); });
}

TEST_F(GameWaysOutWindow, Paused) {
  AtScreen("paused", [&](const std::string& window) {
    Keys(window, {"space"});
    Keys(window, {"p"});
  });
}

TEST_F(GameWaysOutWindow, Table) {
  // Esc ends the game at once and a score of 0 enters no default table, so
  // the table is shown; but it takes the held key's repeat, half a second
  // on, as its own Esc. So Esc stays down, and the way out comes while the
  // table waits, before the repeat.
  const std::vector<std::string> env = support::DisplayEnvironment();
  AtScreen(
      "table",
      [&](const std::string& window) {
        Keys(window, {"space"});
        EXPECT_EQ(
            support::RunCommand({"xdotool", "windowfocus", "--sync", window, "keydown", "Escape"},
                                env, 10000),
            0);
      },
      150,
      [&] {
        support::RunCommand({"xdotool", "keyup", "Escape"}, env, 10000);
      });
}

}  // namespace
}  // namespace waysout_test
