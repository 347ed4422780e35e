// SPDX-License-Identifier: MIT
// PCHOST_PACING_LOG in the window: the times of the retraces the game saw,
// one a line, rising, no closer than 1/70 s while it plays; a file that cannot
// be written is refused before the game starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/xserver/x_session.h"

namespace xserver_test {
namespace {

class PacingLog : public GameFolderTest {};

TEST_F(PacingLog, HoldsTheRetracesOfThePlay) {
  const std::string path = folder.dir + "/pacing.log";
  const pid_t game = StartIn(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                             {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_PACING_LOG", path}});
  const std::string window = FindWindow("VORBLIX");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(Keys(window, {"keydown", "space", "sleep", "0.1", "keyup", "space"}));
  // A deliberate hold: the two seconds of play the log is to hold.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_EQ(EndWithEscapes(game, window), 0);

  std::istringstream lines(support::ReadFile(path));
  std::vector<uint64_t> times;
  for (uint64_t t = 0; lines >> t;) times.push_back(t);
  ASSERT_GT(times.size(), 10u) << "two seconds of play, 70 retraces a second when not busy";
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // The play's periods: at least one retrace each (a busy machine makes
  // them longer, never shorter); the backend's own pictures inside its waits
  // are not in the log.
  std::vector<uint64_t> periods;
  for (size_t i = 1; i < times.size(); ++i) periods.push_back(times[i] - times[i - 1]);
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  const uint64_t median = periods[periods.size() / 2];
  EXPECT_GT(median, 12'000'000u);
}

TEST_F(PacingLog, AFileThatCannotBeWrittenIsRefused) {
  // Without a terminal the line is in a message box too.
  std::string err;
  bool boxed = false;
  const int code = RunThroughMessageBox(folder.dir, {folder.dir + "/VORBLIX.EXE"},
                                        {{"PCHOST_PACING_LOG", folder.dir + "/none/pacing.log"}},
                                        "VORBLIX.EXE", &boxed, &err);
  EXPECT_EQ(code, 125);
  EXPECT_TRUE(boxed);
  EXPECT_EQ(err, "PCHOST_PACING_LOG: cannot write \"" + folder.dir +
                     "/none/pacing.log\": No such file or directory\n");
}

}  // namespace
}  // namespace xserver_test
