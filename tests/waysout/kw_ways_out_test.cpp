// SPDX-License-Identifier: MIT
// Every way out of KW: at the picture, at a message screen waiting for its
// key, in the keyboard test and in the drain before the end. A close request
// (signal, close button, the script's close) counts as Esc: 0 at the
// picture, the message's 1 at a message screen, and the code already chosen
// in the drain; in the keyboard test it ends KW as at the picture, with 0.
// The terminal, the folder and the process table are left as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "tests/support/close_request.h"
#include "tests/support/display_test.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal_run.h"
#include "tests/support/x_display.h"

namespace waysout_test {
namespace {

using support::TerminalRun;

struct Outcome : support::TerminalOutcome {
  std::set<std::string> entries;  // what the folder holds after the run
};

// Runs `program` (kw, kw1 .. kw8) with `args` in a folder holding the test
// picture as pic.gif.
Outcome RunKw(const std::string& program, const std::vector<std::string>& args,
              const support::Environment& settings,
              const std::function<void(TerminalRun*)>& drive) {
  Outcome outcome;
  const support::TempFolder folder("waysout");
  const std::string& dir = folder.dir;
  EXPECT_FALSE(dir.empty());
  support::WriteFile(dir + "/pic.gif", support::ReadFile(GIF_FIXTURE));
  std::vector<std::string> argv = {std::string(KW_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  static_cast<support::TerminalOutcome&>(outcome) =
      support::RunOnTerminal(argv, support::ChildEnvironment(settings), dir, drive);
  outcome.entries = support::Entries(dir);
  return outcome;
}

void ExpectCleanEnd(const Outcome& outcome, int exit_code) {
  EXPECT_EQ(outcome.exit_code, exit_code) << outcome.output;
  EXPECT_EQ(outcome.mode_change, "");
  EXPECT_EQ(outcome.left_set, "");
  EXPECT_TRUE(outcome.left_running.empty()) << outcome.left_running.size() << " left running";
  EXPECT_EQ(outcome.entries, std::set<std::string>{"pic.gif"});
}

// No display: the window backend reads the message screen's key from the
// terminal, in raw mode.
const support::Environment kTerminalOnly = {{"PCHOST_VIDEO", "window"},
                                            {"SDL_AUDIODRIVER", "dummy"}};

struct Ending {
  const char* how;
  int signal_number;  // 0: a key typed
};
constexpr Ending kEndings[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"a key", 0}};

void EndWaitingRun(TerminalRun* run, const Ending& ending) {
  if (ending.signal_number != 0) {
    kill(run->pid, ending.signal_number);
  } else {
    support::Type(run, "x");
  }
}

TEST(KwWaysOutTerminal, MessageScreenWaitingForItsKey) {
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.how);
    const Outcome outcome = RunKw("kw", {}, kTerminalOnly, [&](TerminalRun* run) {
      EXPECT_TRUE(support::WaitForOutput(run, "Press any key", 20000));
      EXPECT_TRUE(support::WaitForRawMode(run, 20000));
      EndWaitingRun(run, ending);
    });
    ExpectCleanEnd(outcome, 1);
  }
}

TEST(KwWaysOutTerminal, KeyboardTestEndsAtEscOrEndsKwAtASignal) {
  // Esc ends the test; the name is then empty, so the missing-picture
  // message waits for its key. A signal ends KW as at the picture: code 0,
  // no message.
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.how);
    const Outcome outcome = RunKw("kw", {"&"}, kTerminalOnly, [&](TerminalRun* run) {
      EXPECT_TRUE(support::WaitForOutput(run, "Test de clavier:", 20000));
      EXPECT_TRUE(support::WaitForRawMode(run, 20000));
      support::Type(run, "a");
      EXPECT_TRUE(support::WaitForOutput(run, "AL=97,AH=30", 20000));
      if (ending.signal_number != 0) {
        kill(run->pid, ending.signal_number);
      } else {
        support::Type(run, "\x1b");
        EXPECT_TRUE(support::WaitForOutput(run, "Press any key", 20000));
        support::Type(run, "x");
      }
    });
    ExpectCleanEnd(outcome, ending.signal_number != 0 ? 0 : 1);
    EXPECT_EQ(outcome.output.find("Press any key") != std::string::npos, ending.signal_number == 0);
  }
}

TEST(KwWaysOutHeadless, CloseAtEveryScreen) {
  struct Case {
    const char* screen;
    const char* program;
    std::vector<std::string> args;
    const char* script;
    int exit_code;
  } cases[] = {
      {"picture shown", "kw2", {"pic"}, "@30 close\n", 0},
      {"message screen", "kw2", {}, "@30 close\n", 1},
      // The close ends KW, not just the test: the 3 never reaches the picture.
      {"keyboard test", "kw2", {"&", "pic"}, "@10 tap A\n@30 close\n@60 tap 3\n", 0},
      // The 2 is chosen; the drain's half second is still running at 50.
      {"drain", "kw2", {"pic"}, "@30 tap 2\n@50 close\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    const support::TempFolder keys("waysout");
    support::WriteFile(keys.dir + "/run.keys", c.script);
    const Outcome outcome = RunKw(
        c.program, c.args, support::HeadlessSettings(keys.dir + "/run.keys"), [](TerminalRun*) {});
    ExpectCleanEnd(outcome, c.exit_code);
  }
}

class KwWaysOutWindow : public support::DisplayTest {};

TEST_F(KwWaysOutWindow, PictureShownEndsAsEsc) {
  for (int way : {SIGINT, SIGTERM, 0}) {
    SCOPED_TRACE(way == 0 ? "close button" : way == SIGINT ? "SIGINT" : "SIGTERM");
    const Outcome outcome = RunKw("kw2", {"pic"}, support::WindowSettings(), [&](TerminalRun* run) {
      const std::string window = support::FindWindow("KW");
      ASSERT_FALSE(window.empty()) << "no window";
      support::Pump(run, 500);
      const std::vector<pid_t> alive = support::SessionMembers(run->pid);
      EXPECT_NE(std::find(alive.begin(), alive.end(), run->pid), alive.end());
      if (way == 0) {
        EXPECT_TRUE(support::RequestClose(window));
      } else {
        kill(run->pid, way);
      }
    });
    ExpectCleanEnd(outcome, 0);
  }
}

TEST_F(KwWaysOutWindow, SignalInTheDrainKeepsTheChosenCode) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number == SIGINT ? "SIGINT" : "SIGTERM");
    const Outcome outcome = RunKw("kw2", {"pic"}, support::WindowSettings(), [&](TerminalRun* run) {
      const std::string window = support::FindWindow("KW");
      ASSERT_FALSE(window.empty()) << "no window";
      support::Pump(run, 300);
      EXPECT_TRUE(support::Keys(window, {"key", "2"}));
      // Well inside the half second of quiet the drain waits for.
      support::Pump(run, 100);
      kill(run->pid, signal_number);
    });
    ExpectCleanEnd(outcome, 2);
  }
}

}  // namespace
}  // namespace waysout_test
