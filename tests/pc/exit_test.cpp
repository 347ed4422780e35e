// SPDX-License-Identifier: MIT
// The ending: the exit snapshot, then the exit chain newest first (again
// from where it stands when a member ends the program itself), and the close
// requests that go to the program's close handler or become Esc.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/retrace.h"
#include "pc/start.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

// Three members of the chain, each joining it the way a DOS run-time's
// exit procedures do: save the head, become the head, put the saved one
// back when run.
pc::ExitProcedure g_saved[3];
template <int N>
void Member() {
  std::fprintf(stderr, "member %d\n", N);
  pc::ExitProc = g_saved[N];
}
template <int N>
void Join() {
  g_saved[N] = pc::ExitProc;
  pc::ExitProc = Member<N>;
}

pc::ExitProcedure g_saved_nested;
void NestedExit() {
  std::fputs("nested\n", stderr);
  pc::ExitProc = g_saved_nested;
  pc::Exit(7);
}

void StartHeadless(const std::string& keys = "") {
  static char name[] = "prog";
  static char* argv[] = {name, nullptr};
  pc_test::SetEnv("PCHOST_VIDEO", "headless");
  if (!keys.empty()) {
    const std::string path = pc_test::TempDir() + "k.keys";
    support::WriteFile(path, keys);
    pc_test::SetEnv("PCHOST_KEYS", path);
  }
  pc::Start(1, argv);
}

uint64_t Now() {
  return pc::detail::Now();
}

TEST(ExitDeathTest, SnapshotThenChainNewestFirst) {
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_SNAPSHOT", pc_test::TempDir());
        pc_test::SetEnv("PCHOST_SNAPSHOT_EXIT", "last");
        StartHeadless();
        pc::SetSnapshotHook([](const std::string&) { std::fputs("snapshot\n", stderr); });
        Join<0>();
        Join<1>();
        Join<2>();
        pc::Exit(4);
      },
      testing::ExitedWithCode(4), "^snapshot\nmember 2\nmember 1\nmember 0\n$");
}

TEST(ExitDeathTest, MemberThatEndsTheProgramLetsTheRestRun) {
  EXPECT_EXIT(
      {
        StartHeadless();
        Join<0>();
        Join<1>();
        g_saved_nested = pc::ExitProc;
        pc::ExitProc = NestedExit;
        pc::Exit(0);
      },
      testing::ExitedWithCode(7), "^nested\nmember 1\nmember 0\n$");
}

TEST(ExitDeathTest, FatalWritesOneLineAndRunsTheChain) {
  EXPECT_EXIT(
      {
        StartHeadless();
        Join<0>();
        pc::Fatal("out of order", 9);
      },
      testing::ExitedWithCode(9), "^pc: out of order\nmember 0\n$");
}

void OnClose() {
  std::fprintf(stderr, "close at %llu\n", static_cast<unsigned long long>(Now()));
  pc::Exit(0);
}

void FrameLoop() {
  for (;;) {
    pc::WaitWhileRetrace();
    pc::WaitUntilRetrace();
  }
}

TEST(ExitDeathTest, ScriptedCloseCallsTheHandlerInsideTheNextWait) {
  EXPECT_EXIT(
      {
        StartHeadless("@2 close\n");
        pc::SetCloseHandler(OnClose);
        FrameLoop();
      },
      testing::ExitedWithCode(0), "^close at 28571428\n$");
  // Inside a delay the close does not wait for the delay's end.
  EXPECT_EXIT(
      {
        StartHeadless("@2 close\n");
        pc::SetCloseHandler(OnClose);
        pc::DelayMs(1000);
      },
      testing::ExitedWithCode(0), "^close at 28571428\n$");
}

void OnCloseThatWaits() {
  std::fputs("handler\n", stderr);
  pc::IdleForKey();  // the second close arrives meanwhile
  pc::IdleForKey();
  std::fputs("done\n", stderr);
  pc::Exit(0);
}

TEST(ExitDeathTest, HandlerRunsOnceAndIsNeverReentered) {
  EXPECT_EXIT(
      {
        StartHeadless("@1 close\n@2 close\n@3 press A\n");
        pc::SetCloseHandler(OnCloseThatWaits);
        FrameLoop();
      },
      testing::ExitedWithCode(0), "^handler\ndone\n$");
}

void ReportKeys() {
  std::fprintf(stderr, "byte %02X pair %04X\n", pc::ReadKeyboardPort(), pc::ReadKey());
  pc::Exit(0);
}

TEST(ExitDeathTest, CloseWithoutHandlerIsEsc) {
  EXPECT_EXIT(
      {
        StartHeadless("@1 close\n");
        pc::IdleForKey();
        ReportKeys();
      },
      testing::ExitedWithCode(0), "^byte 81 pair 011B\n$");
}

TEST(ExitDeathTest, SignalsAreCloseRequests) {
  EXPECT_EXIT(
      {
        StartHeadless();
        pc::SetCloseHandler(OnClose);
        std::raise(SIGTERM);
        std::fputs("still running\n", stderr);
        pc::DelayMs(5);
      },
      testing::ExitedWithCode(0), "^still running\nclose at 0\n$");
  EXPECT_EXIT(
      {
        StartHeadless("@9 press A\n");
        std::raise(SIGINT);
        pc::KeyWaiting();  // a poll sees it
        ReportKeys();
      },
      testing::ExitedWithCode(0), "^byte 81 pair 011B\n$");
}

TEST(ExitDeathTest, SignalWhileBusyIsTheNextKeyWaitsInput) {
  // The Esc that a signal became while the program was busy ends the next key
  // wait at once; the wait must not go on to the scripted A at tick 9.
  EXPECT_EXIT(
      {
        StartHeadless("@9 press A\n");
        std::raise(SIGINT);
        pc::IdleForKey();
        std::fprintf(stderr, "ticks %u\n", static_cast<unsigned>(pc::BiosTicks()));
        ReportKeys();
      },
      testing::ExitedWithCode(0), "^ticks 0\nbyte 81 pair 011B\n$");
}

void StuckOutsideTheLayer() {
  StartHeadless();
  std::raise(SIGTERM);
  std::raise(SIGTERM);  // the program never looked: the second one ends it
  std::fputs("not reached\n", stderr);
  pc::Exit(0);
}

TEST(ExitDeathTest, SecondSignalEndsAProgramThatNeverLooks) {
  EXPECT_EXIT(StuckOutsideTheLayer(), testing::KilledBySignal(SIGTERM), "");
}

TEST(Dos, CommandLine) {
  char program[] = "kw";
  char a[] = "my";
  char b[] = "menu.gif";
  char* argv[] = {program, a, b, nullptr};
  pc::detail::SetArguments(3, argv);
  EXPECT_EQ(pc::ParameterCount(), 2);
  EXPECT_EQ(pc::Parameter(1), "my");
  EXPECT_EQ(pc::Parameter(2), "menu.gif");
  EXPECT_EQ(pc::Parameter(0), "");
  EXPECT_EQ(pc::Parameter(3), "");
  EXPECT_EQ(pc::CommandTail(), "my menu.gif");

  std::string long_one(200, 'x');
  char* argv2[] = {program, long_one.data(), nullptr};
  pc::detail::SetArguments(2, argv2);
  EXPECT_EQ(pc::CommandTail(), std::string(127, 'x'));  // DOS keeps 127 characters
  pc::detail::SetArguments(1, argv);
  EXPECT_EQ(pc::CommandTail(), "");

  const std::string path = pc::ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("pc_tests"), std::string::npos);
}

}  // namespace
