// SPDX-License-Identifier: MIT
// The headless backend's virtual time: the retrace every 1/70 s lasting
// 1 ms, the waits that jump to the edge they wait for, key waits that jump
// to the next scripted event, and the endings of a run with nothing left.
#include <gtest/gtest.h>

#include <cstdio>

#include "pc/keyboard.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/retrace.h"
#include "pc/timer.h"
#include "pc/wait.h"
#include "tests/pc/machine_fixture.h"

namespace {

using pc_test::ByteAt;
using pc_test::FreshMachine;
using pc_test::Received;
using pc_test::ReceivedBytes;
using pc_test::RecordBytes;

constexpr uint64_t kRetrace1 = 14285714;  // 10^9 / 70, rounded down
constexpr uint64_t kRetrace2 = 28571428;
constexpr uint64_t kRetrace3 = 42857142;
constexpr uint64_t kMs = 1000000;

uint64_t Now() {
  return pc::detail::Now();
}
void AdvanceTo(uint64_t t) {
  pc::detail::PassTimeUntil(t);
}
void FrameTick() {
  pc::WaitWhileRetrace();
  pc::WaitUntilRetrace();
}

TEST(VirtualTime, RetraceBeginsEverySeventiethOfASecondAndLastsOneMillisecond) {
  FreshMachine();
  EXPECT_EQ(Now(), 0u);
  EXPECT_EQ(pc::InputStatus() & 0x08, 0);
  pc::WaitUntilRetrace();
  EXPECT_EQ(Now(), kRetrace1);
  EXPECT_EQ(pc::InputStatus() & 0x08, 0x08);
  pc::WaitUntilRetrace();  // already inside one: at once
  EXPECT_EQ(Now(), kRetrace1);
  pc::WaitWhileRetrace();
  EXPECT_EQ(Now(), kRetrace1 + kMs);
  EXPECT_EQ(pc::InputStatus() & 0x08, 0);
  pc::WaitWhileRetrace();  // outside one: at once
  EXPECT_EQ(Now(), kRetrace1 + kMs);
  pc::WaitUntilRetrace();
  EXPECT_EQ(Now(), kRetrace2);
}

TEST(VirtualTime, FrameTickEndsAtTheStartOfTheNextRetrace) {
  struct Case {
    uint64_t called_at;
    uint64_t returns_at;
  };
  const Case cases[] = {
      {0, kRetrace1},
      {kRetrace1 - 1, kRetrace1},
      {kRetrace1, kRetrace2},            // called inside a retrace: lasts a whole refresh
      {kRetrace1 + kMs - 1, kRetrace2},  // the retrace's last nanosecond
      {kRetrace1 + kMs, kRetrace2},
      {kRetrace2 + kMs, kRetrace3},
  };
  for (const Case& c : cases) {
    FreshMachine();
    AdvanceTo(c.called_at);
    FrameTick();
    EXPECT_EQ(Now(), c.returns_at) << "called at " << c.called_at;
  }
}

TEST(VirtualTime, SpinOnTheStatusPortReachesTheNextEdge) {
  FreshMachine();
  EXPECT_EQ(pc::InputStatus() & 0x08, 0);
  EXPECT_EQ(Now(), 0u);  // a single read takes no time
  while ((pc::InputStatus() & 0x08) == 0) {
  }
  EXPECT_EQ(Now(), kRetrace1);
  while ((pc::InputStatus() & 0x08) != 0) {
  }
  EXPECT_EQ(Now(), kRetrace1 + kMs);
}

TEST(VirtualTime, SpinOnTheClocksReachesTheirNextChange) {
  FreshMachine();
  while (pc::BiosTicks() == 0) {
  }
  EXPECT_EQ(Now(), 54925402u);
  const uint8_t hundredths = pc::GetTimeOfDay().hundredths;  // 5 at 54.9 ms
  while (pc::GetTimeOfDay().hundredths == hundredths) {
  }
  EXPECT_EQ(Now(), 60000000u);
}

TEST(VirtualTime, DelayAdvancesByWholeMilliseconds) {
  FreshMachine();
  pc::DelayMs(0);
  EXPECT_EQ(Now(), 0u);
  pc::DelayMs(9);
  EXPECT_EQ(Now(), 9 * kMs);
  pc::DelayMs(100);
  EXPECT_EQ(Now(), 109 * kMs);
}

TEST(VirtualTime, KeyWaitJumpsToTheNextEvent) {
  FreshMachine("@70 press A\n@140 release A\n");
  RecordBytes();
  pc::IdleForKey();
  EXPECT_EQ(Now(), 1000000000u);
  EXPECT_EQ(ReceivedBytes(), std::vector<uint8_t>{0x1E});
  EXPECT_EQ(pc::ReadKey(), 0x1E61);  // already queued: no wait
  EXPECT_EQ(Now(), 1000000000u);
  pc::IdleForKey();
  EXPECT_EQ(Now(), 2000000000u);
  EXPECT_EQ(ReceivedBytes(), (std::vector<uint8_t>{0x1E, 0x9E}));
}

TEST(VirtualTime, ReadKeyWaitsThroughEventsThatQueueNothing) {
  FreshMachine("@1 press LShift\n@2 byte 42\n@3 press B\n");
  EXPECT_EQ(pc::ReadKey(), 0x3042);  // Shift+B
  EXPECT_EQ(Now(), pc::detail::RetraceStart(3));
}

TEST(VirtualTime, KeyPollStepsToTheNextBiosTickOrEvent) {
  FreshMachine("@10 press Enter\n");
  EXPECT_FALSE(pc::KeyWaiting());
  EXPECT_EQ(Now(), 54925402u);  // ceil(65,536 x 10^9 / 1,193,182): tick 1
  EXPECT_EQ(pc::BiosTicks(), 1u);
  EXPECT_FALSE(pc::KeyWaiting());
  EXPECT_EQ(Now(), 109850803u);
  EXPECT_EQ(pc::BiosTicks(), 2u);
  // Tick 3 would come at 164,776,204 ns; the event at 142,857,142 is first.
  EXPECT_TRUE(pc::KeyWaiting());
  EXPECT_EQ(Now(), pc::detail::RetraceStart(10));
  EXPECT_TRUE(pc::KeyWaiting());  // still there: no time passes
  EXPECT_EQ(Now(), pc::detail::RetraceStart(10));
  EXPECT_EQ(pc::ReadKey(), 0x1C0D);
}

TEST(VirtualTime, DrainLoopEndsWithoutAnyEvent) {
  // Ten changes of the tick count's low byte with no key, as KW's drain
  // waits for them.
  FreshMachine();
  uint8_t last = static_cast<uint8_t>(pc::BiosTicks());
  int changes = 0;
  while (changes < 10) {
    if (pc::KeyWaiting()) pc::ReadKey();
    const uint8_t now = static_cast<uint8_t>(pc::BiosTicks());
    if (now != last) {
      last = now;
      ++changes;
    }
  }
  EXPECT_EQ(Now(), 549254012u);
}

TEST(VirtualTime, EventDueAtARetraceIsDeliveredBeforeTheWaitReturns) {
  FreshMachine("@3 press Space\n");
  RecordBytes();
  FrameTick();
  FrameTick();
  EXPECT_TRUE(Received().empty());
  FrameTick();
  EXPECT_EQ(Now(), kRetrace3);
  EXPECT_EQ(Received(), (std::vector<ByteAt>{ByteAt{0x39, kRetrace3}}));
}

TEST(VirtualTime, EventsArriveInsideAnyWait) {
  FreshMachine("@1 press A\n@2 release A\n");
  RecordBytes();
  pc::DelayMs(100);
  EXPECT_EQ(Received(), (std::vector<ByteAt>{{0x1E, kRetrace1}, {0x9E, kRetrace2}}));
  EXPECT_EQ(Now(), 100 * kMs);
}

TEST(VirtualTime, EventsOfOneTimeArriveInScriptOrder) {
  FreshMachine("@5 press Up\n@5 release Up\n@5 byte 42\n+0 press A\n+0 release A\n");
  RecordBytes();
  pc::IdleForKey();
  EXPECT_EQ(ReceivedBytes(), (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x42, 0x1E, 0x9E}));
  for (const ByteAt& b : Received()) EXPECT_EQ(b.time, pc::detail::RetraceStart(5));
  EXPECT_EQ(pc::ReadKeyboardPort(), 0x9E);  // the break code is the last byte
}

TEST(VirtualTime, BytesWithoutAHandlerGoNowhereButTheQueueFills) {
  FreshMachine("@1 press A\n@2 press B\n");
  pc::IdleForKey();
  RecordBytes();
  pc::IdleForKey();
  EXPECT_EQ(ReceivedBytes(), std::vector<uint8_t>{0x30});
  EXPECT_EQ(pc::ReadKey(), 0x1E61);
  EXPECT_EQ(pc::ReadKey(), 0x3062);
}

void WaitForKeys() {
  for (;;) pc::IdleForKey();
}

void RunFrames() {
  for (;;) FrameTick();
}

void ReportTime() {
  std::fprintf(stderr, "ended at %llu\n", static_cast<unsigned long long>(Now()));
}

TEST(VirtualTimeDeathTest, KeyWaitWithNothingLeftEndsWithCode124) {
  EXPECT_EXIT(
      {
        FreshMachine("@2 press A\n");
        pc::ExitProc = ReportTime;
        WaitForKeys();
      },
      testing::ExitedWithCode(124), "headless: key script exhausted\nended at 28571428\n");
  EXPECT_EXIT(
      {
        FreshMachine();
        pc::ReadKey();
      },
      testing::ExitedWithCode(124), "headless: key script exhausted");
}

TEST(VirtualTimeDeathTest, RunStillGoingAnHourAfterTheLastEventEndsWithCode124) {
  // The last event at 1 s: retrace 252,070 begins exactly at 3,601 s, the
  // hour's end; waiting for that retrace's end would pass it.
  EXPECT_EXIT(
      {
        FreshMachine("@70 press A\n");
        pc::ExitProc = ReportTime;
        RunFrames();
      },
      testing::ExitedWithCode(124), "headless: key script exhausted\nended at 3601000000000\n");
  // With no script at all the hour counts from 0.
  EXPECT_EXIT(
      {
        FreshMachine();
        pc::ExitProc = ReportTime;
        for (;;) pc::DelayMs(1000);
      },
      testing::ExitedWithCode(124), "ended at 3600000000000\n");
}

}  // namespace
