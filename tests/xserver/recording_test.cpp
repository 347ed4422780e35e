// SPDX-License-Identifier: MIT
// Runs recorded in a real window (PCHOST_RECORD) while xdotool plays them,
// then replayed: headless, with the recording as the key script and its
// start clock, and in a window with PCHOST_PLAY. A replay is the same run
// or it is worthless, so the files are compared byte for byte: the score
// table, and the game's state and exit screen written when it ended.
// `--gtest_repeat=N` plays N games (each with its own clock and timing).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/close_request.h"
#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/other_window.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/state_json.h"
#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

using support::RunCommand;
using support::WaitExit;

// The game as VORBLIX.EXE with a table of -1 points beside it: the 0
// points of any game then ask for a name.
void PlaceGame(const std::string& dir) {
  support::PlaceGame(dir);
  support::WriteFile(dir + "/VORBLIX.HIS", support::GarbledTableOfMinusOnes());
}

struct Line {
  uint64_t tick;
  std::string event;  // "press Right", "close", ...
};

// The recording's events, and the start clock its head gives.
struct Recording {
  std::string clock;
  std::vector<Line> lines;
};

Recording ReadRecording(const std::string& path) {
  Recording r;
  std::istringstream text(support::ReadFile(path));
  for (std::string line; std::getline(text, line);) {
    const std::string clock = "# PCHOST_CLOCK=";
    if (line.rfind(clock, 0) == 0) r.clock = line.substr(clock.size());
    if (line.empty() || line[0] != '@') continue;
    const size_t blank = line.find(' ');
    r.lines.push_back({std::stoull(line.substr(1, blank - 1)), line.substr(blank + 1)});
  }
  return r;
}

// A press of `key` that comes while it is down: the keyboard's repeat.
bool HasRepeatOf(const Recording& r, const std::string& key) {
  bool down = false;
  for (const Line& l : r.lines) {
    if (l.event == "press " + key && down) return true;
    if (l.event == "press " + key) down = true;
    if (l.event == "release " + key) down = false;
  }
  return false;
}

// The recording replayed headless in `dir`, with the end snapshot "end".
support::RunResult ReplayHeadless(const std::string& dir, const std::string& program,
                                  const std::vector<std::string>& args, const std::string& keys) {
  support::RunOptions options;
  options.args = args;
  options.working_dir = dir;
  options.env = {{"PCHOST_VIDEO", "headless"},
                 {"PCHOST_KEYS", keys},
                 {"PCHOST_CLOCK", ReadRecording(keys).clock},
                 {"PCHOST_SNAPSHOT", dir + "/snap-"},
                 {"PCHOST_SNAPSHOT_EXIT", "end"}};
  return support::RunProgram(program, options);
}

// The recording played in a window, in `dir`; no key is pressed meanwhile.
int PlayInWindow(const std::string& dir, const std::vector<std::string>& argv,
                 const std::string& keys) {
  const pid_t pid = StartIn(dir, argv,
                            {{"PCHOST_PLAY", keys},
                             {"PCHOST_FULLSCREEN", "0"},
                             {"PCHOST_SNAPSHOT", dir + "/snap-"},
                             {"PCHOST_SNAPSHOT_EXIT", "end"}});
  return WaitExit(pid, 180000);
}

// The window's recording run of the game in `dir`.
pid_t StartRecordedGame(const std::string& dir) {
  return StartIn(dir, {dir + "/VORBLIX.EXE"},
                 {{"PCHOST_RECORD", dir + "/game.keys"},
                  {"PCHOST_FULLSCREEN", "0"},
                  {"PCHOST_SCALE", "2"},
                  {"PCHOST_SNAPSHOT", dir + "/snap-"},
                  {"PCHOST_SNAPSHOT_EXIT", "end"}});
}

bool Hold(const std::string& window, const std::string& key, const char* seconds) {
  return Keys(window, {"keydown", key, "sleep", seconds, "keyup", key});
}

// A deliberate hold: the player's rhythm, which the recording must keep
// (presses spread over the game's time, a pause held, the time away).
void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The files of the end of a game: `replay` must have what `played` has.
void ExpectSameEnd(const std::string& played, const std::string& replay, const char* how) {
  SCOPED_TRACE(how);
  EXPECT_EQ(support::ReadFile(replay + "/VORBLIX.HIS"), support::ReadFile(played + "/VORBLIX.HIS"))
      << "the table file";
  const std::string state = support::ReadFile(played + "/snap-end.state.json");
  EXPECT_FALSE(state.empty());
  EXPECT_EQ(support::ReadFile(replay + "/snap-end.state.json"), state) << "the board and the game";
  EXPECT_EQ(support::ReadFile(replay + "/snap-end.txt"),
            support::ReadFile(played + "/snap-end.txt"))
      << "the exit screen";
}

int64_t ScoreIn(const std::string& state_json) {
  support::json::Value state;
  if (!support::json::Reader(state_json).Parse(&state)) return -1;
  return state["Score"].number;
}

using RecordedRuns = XServerTest;

TEST_F(RecordedRuns, AGamePlayedInTheWindowReplaysToTheSameEnd) {
  Folder played, headless, replayed;
  for (const Folder* f : {&played, &headless, &replayed}) PlaceGame(f->dir);
  const std::string keys = played.dir + "/game.keys";
  const auto started = std::chrono::steady_clock::now();
  const pid_t game = StartRecordedGame(played.dir);
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty()) << "the game's window did not appear";

  // The instructions; a slide held past the keyboard's repeat; drops; a
  // pause and the key that ends it.
  ASSERT_TRUE(support::KeysChangeThePicture(window, {"key", "space"})) << "the instructions stayed";
  ASSERT_TRUE(Hold(window, "Right", "1.2"));
  ASSERT_TRUE(Keys(window, {"key", "space"}));
  ASSERT_TRUE(Hold(window, "Left", "0.7"));
  ASSERT_TRUE(Keys(window, {"key", "--delay", "300", "space", "p"}));
  Pause(500);
  ASSERT_TRUE(Keys(window, {"key", "space"}));
  // The window left for 2.5 s: the PC stands still, and so does the
  // recording's time.
  support::OtherWindow other;
  ASSERT_TRUE(other.Open());
  ASSERT_EQ(
      RunCommand({"xdotool", "windowfocus", "--sync", other.id()}, WindowEnvironment(), 10000), 0);
  EXPECT_TRUE(TitleBecomes(window, "VORBLIX (paused)"));
  Pause(2500);
  // Blocks slid and dropped until the well is full or the game is ended:
  // Esc ends a game still running or the GAME OVER, and does nothing on the
  // name entry.
  for (int i = 0; i < 24; ++i) {
    if (i % 4 != 3) {
      ASSERT_TRUE(Hold(window, i % 2 == 0 ? "Left" : "Right", "0.3"));
    }
    ASSERT_TRUE(Keys(window, {"key", "space"}));
    Pause(150);
  }
  ASSERT_TRUE(Keys(window, {"key", "--delay", "600", "Escape", "Escape"}));
  ASSERT_TRUE(Keys(window, {"key", "--delay", "250", "a", "n", "n", "Return"}));
  // Esc until the table that follows the name takes one (one on the name
  // entry does nothing, and the replays get the same keys).
  ASSERT_EQ(EndWithEscapes(game, window), 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const Recording recording = ReadRecording(keys);
  ASSERT_EQ(recording.clock.size(), 11u) << "no start clock in the head";
  ASSERT_FALSE(recording.lines.empty());
  EXPECT_TRUE(HasRepeatOf(recording, "Right")) << "the held Right repeats as presses";
  // The 2.5 s away are not in it: the run took `seconds` of the host's time.
  EXPECT_LT(recording.lines.back().tick, (seconds - 1.5) * 70) << seconds << " s";

  const support::RunResult replay =
      ReplayHeadless(headless.dir, headless.dir + "/VORBLIX.EXE", {}, keys);
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  ExpectSameEnd(played.dir, headless.dir, "headless");
  ASSERT_EQ(PlayInWindow(replayed.dir, {replayed.dir + "/VORBLIX.EXE"}, keys), 0);
  ExpectSameEnd(played.dir, replayed.dir, "PCHOST_PLAY");
  const int64_t score = ScoreIn(support::ReadFile(played.dir + "/snap-end.state.json"));
  EXPECT_GE(score, 0);
  RecordProperty("score", static_cast<int>(score));
  std::printf("recorded game: score %lld, %zu events, %.1f s\n", static_cast<long long>(score),
              recording.lines.size(), seconds);
}

TEST_F(RecordedRuns, AGameClosedInTheWindowReplaysToTheSameEnd) {
  struct Case {
    const char* how;
    int signal_number;  // 0: the window's close button
  };
  for (const Case c : {Case{"the close button", 0}, Case{"SIGTERM", SIGTERM}}) {
    SCOPED_TRACE(c.how);
    Folder played, headless;
    PlaceGame(played.dir);
    PlaceGame(headless.dir);
    const pid_t game = StartRecordedGame(played.dir);
    const std::string window = FindWindow("VORBLIX");
    ASSERT_FALSE(window.empty()) << "the game's window did not appear";
    ASSERT_TRUE(Keys(window, {"key", "--delay", "400", "space", "space", "Right"}));
    Pause(300);
    if (c.signal_number != 0) {
      kill(game, c.signal_number);
    } else {
      ASSERT_TRUE(support::RequestClose(window));
    }
    ASSERT_EQ(WaitExit(game, 30000), 0);
    const Recording recording = ReadRecording(played.dir + "/game.keys");
    ASSERT_FALSE(recording.lines.empty());
    EXPECT_EQ(recording.lines.back().event, "close");
    const support::RunResult replay =
        ReplayHeadless(headless.dir, headless.dir + "/VORBLIX.EXE", {}, played.dir + "/game.keys");
    ASSERT_EQ(replay.exit_code, 0) << replay.err;
    ExpectSameEnd(played.dir, headless.dir, "headless");
  }
}

TEST_F(RecordedRuns, AMenuChoiceReplaysToTheSameExitCode) {
  Folder played, headless, replayed;
  for (const Folder* f : {&played, &headless, &replayed}) PlacePicture(f->dir);
  const std::string keys = played.dir + "/menu.keys";
  // The third copy takes the digits up to 3: 4, 9 and Space are ignored.
  const pid_t kw = StartIn(played.dir, {support::BuiltProgram("kw3"), "pic"},
                           {{"PCHOST_RECORD", keys}, {"PCHOST_FULLSCREEN", "0"}});
  const std::string window = FindWindow("KW");
  ASSERT_FALSE(window.empty()) << "KW's window did not appear";
  ASSERT_TRUE(Keys(window, {"key", "--delay", "150", "4", "9", "space", "3"}));
  ASSERT_EQ(WaitExit(kw, 20000), 3);

  // Then the drain's key polls, in text mode without a terminal, take
  // nothing from the test's standard input, which is no keyboard.
  std::vector<std::string> presses;
  for (const Line& l : ReadRecording(keys).lines) {
    if (l.event.rfind("press ", 0) == 0) presses.push_back(l.event.substr(6));
  }
  EXPECT_EQ(presses, (std::vector<std::string>{"4", "9", "Space", "3"}));
  EXPECT_EQ(ReplayHeadless(headless.dir, support::BuiltProgram("kw3"), {"pic"}, keys).exit_code, 3);
  EXPECT_EQ(PlayInWindow(replayed.dir, {support::BuiltProgram("kw3"), "pic"}, keys), 3);
}

}  // namespace
}  // namespace xserver_test
