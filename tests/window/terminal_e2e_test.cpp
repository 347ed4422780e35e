// SPDX-License-Identifier: MIT
// The terminal as the keyboard while no window is open: standard input's
// bytes become BIOS keys, end of input is Esc, and a real terminal is put
// back in its own mode however the program ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "tests/support/processes.h"
#include "tests/support/terminal_run.h"

namespace window_test {
namespace {

std::vector<std::string> NoDisplayEnv() {
  return support::ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}});
}

// Runs the probe's BIOS key loop with `input` as standard input (a pipe).
std::string BiosKeysFromPipe(const std::string& input, int* exit_code) {
  int in[2], out[2];
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t probe = support::Spawn({PROBE, "bios"}, NoDisplayEnv(), {.in = in[0], .out = out[1]});
  close(in[0]);
  close(out[1]);
  EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(in[1]);
  const std::string text = support::ReadFrom(out[0], 20000);
  close(out[0]);
  *exit_code = support::WaitExit(probe, 20000);
  return text;
}

TEST(TerminalKeySource, BytesBecomeBiosPairsAndEndOfInputIsEsc) {
  int exit_code = -1;
  // a, A (LShift + A), Up, F1 in two of their forms, Enter, Ctrl+C as a byte,
  // then the end of input.
  const std::string out = BiosKeysFromPipe("aA\x1b[A\x1bOP\x1b[11~\n\x03", &exit_code);
  EXPECT_EQ(out, "ready\r\n97,30\r\n65,30\r\n0,72\r\n0,59\r\n0,59\r\n13,28\r\n3,46\r\n");
  EXPECT_EQ(exit_code, 0);
}

TEST(TerminalKeySource, EscTypedEndsAtOnce) {
  int exit_code = -1;
  EXPECT_EQ(BiosKeysFromPipe("\x1b", &exit_code), "ready\r\n");
  EXPECT_EQ(exit_code, 0);
}

// Output on a terminal whose input is closed (a script's `<&-`) or is not
// the terminal and ended (`</dev/null`): the key read gets Esc and ends,
// the terminal left as it was.
TEST(TerminalKeySource, InputClosedOrEndedIsEsc) {
  for (const char* redirect : {"<&-", "</dev/null"}) {
    SCOPED_TRACE(redirect);
    const std::string command = std::string("exec '") + PROBE + "' bios " + redirect;
    const support::TerminalOutcome outcome = support::RunOnTerminal(
        {"/bin/sh", "-c", command}, NoDisplayEnv(), "", [](support::TerminalRun*) {});
    EXPECT_EQ(outcome.exit_code, 0);
    // The terminal's own line ends after the probe's; no key but the Esc.
    const std::string ready = "ready\r\r\n";
    EXPECT_TRUE(outcome.output.size() >= ready.size() &&
                outcome.output.compare(outcome.output.size() - ready.size(), ready.size(), ready) ==
                    0)
        << outcome.output;
    EXPECT_EQ(outcome.mode_change, "");
  }
}

// The probe's BIOS key loop on a terminal of its own, which it puts in raw
// mode; its line settings must be as before once it has ended.
TEST(RawTerminal, RestoredOnEveryWayOut) {
  struct Case {
    const char* how;
    int signal_number;  // 0: type "a" and Esc
    int exit_code;
  } cases[] = {
      {"Esc typed", 0, 0},
      {"SIGTERM, the layer's close request", SIGTERM, 0},  // no close handler: an Esc
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    support::TerminalRun run;
    ASSERT_TRUE(support::StartOnTerminal({PROBE, "bios"}, NoDisplayEnv(), "", &run));
    ASSERT_TRUE(support::WaitForRawMode(&run, 10000))
        << "the probe never put the terminal in raw mode";
    if (c.signal_number == 0) {
      support::Type(&run, "a\x1b");
    } else {
      kill(run.pid, c.signal_number);
    }
    struct termios after {};
    EXPECT_EQ(support::Finish(&run, 10000, &after), c.exit_code);
    EXPECT_TRUE(after.c_lflag == run.before.c_lflag && after.c_iflag == run.before.c_iflag);
  }
}

}  // namespace
}  // namespace window_test
