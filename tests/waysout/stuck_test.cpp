// SPDX-License-Identifier: MIT
// The layer's last resort: a second SIGINT or SIGTERM while the program is
// stuck outside the layer ends it at once, by the signal, and the terminal
// it had put in raw mode is still given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/terminal_run.h"
#include "tests/support/wait.h"

namespace waysout_test {
namespace {

using support::Finish;
using support::ModeDifference;
using support::StartOnTerminal;
using support::TerminalRun;
using support::WaitForOutput;
using support::WaitForRawMode;

TEST(StuckProgram, SecondSignalEndsItAndRestoresTheTerminal) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    const support::TempFolder folder("waysout");
    TerminalRun run;
    ASSERT_TRUE(StartOnTerminal(
        {STUCK_PROBE},
        support::ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}}),
        folder.dir, &run));
    EXPECT_TRUE(WaitForOutput(&run, "spinning", 20000));
    EXPECT_TRUE(WaitForRawMode(&run, 20000));
    // Two signals, not one: the second is sent once the first is taken,
    // as signals still pending merge into one.
    kill(run.pid, signal_number);
    EXPECT_TRUE(support::WaitFor("the first signal taken",
                                 [&] { return !support::SignalPending(run.pid, signal_number); }));
    kill(run.pid, signal_number);
    struct termios after {};
    EXPECT_EQ(Finish(&run, 5000, &after), 128 + signal_number);
    EXPECT_EQ(ModeDifference(run.before, after), "");
  }
}

}  // namespace
}  // namespace waysout_test
