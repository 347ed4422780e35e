// SPDX-License-Identifier: MIT
// The children's environments and the bounded waits that every harness
// stands on.
#include "tests/support/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "tests/support/files.h"

namespace support {
namespace {

TEST(Merged, ExtraVariablesReplaceThoseOfTheSameNameOnce) {
  const Environment merged =
      Merged({{"A", "1"}, {"B", "2"}, {"A", "old"}}, {{"A", "3"}, {"C", "4"}, {"C", "5"}});
  EXPECT_EQ(merged, (Environment{{"B", "2"}, {"A", "3"}, {"C", "5"}}));
}

TEST(WaitExit, TellsTheEndOrKillsTheChildAtTheTimeout) {
  struct Case {
    const char* script;
    int timeout_ms;
    int exit_code;
  } cases[] = {
      {"exit 3", 10000, 3},
      {"kill -TERM $$", 10000, 128 + SIGTERM},
      {"exec sleep 30", 200, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const pid_t pid = Spawn({"/bin/sh", "-c", c.script}, ChildEnvironment({}));
    const long start = MonotonicMs();
    EXPECT_EQ(WaitExit(pid, c.timeout_ms), c.exit_code);
    EXPECT_LT(MonotonicMs() - start, 5000);
    int code = 0;
    EXPECT_TRUE(Ended(pid, &code)) << "reaped: no longer a child";
    EXPECT_EQ(code, -1);
  }
}

TEST(WaitExit, NoChildIsNeverAWaitForAnother) {
  // Spawn gives -1 when the fork fails; waitpid(-1) would reap whichever
  // child comes first, here one that has ended and waits as a zombie (and,
  // were one still running, kill(-1) at the timeout would signal every
  // process there is).
  const pid_t other = Spawn({"true"}, ChildEnvironment({}));
  const std::string stat = "/proc/" + std::to_string(other) + "/stat";
  const auto zombie = [&] {
    const std::string text = ReadFile(stat);
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && text.compare(paren + 1, 3, " Z ") == 0;
  };
  for (int i = 0; i < 500 && !zombie(); ++i) usleep(10000);
  ASSERT_TRUE(zombie()) << "the other child has not ended";
  EXPECT_EQ(WaitExit(-1, 10000), -1);
  int code = -1;
  EXPECT_TRUE(Ended(other, &code));
  EXPECT_EQ(code, 0) << "the other child's end was taken";
}

}  // namespace
}  // namespace support
