// SPDX-License-Identifier: MIT
// The recording file of PCHOST_RECORD and the head PCHOST_PLAY reads back:
// where it may be written (never through another user's link, never into
// anything but a regular file), what happens when it cannot be written on,
// and the start clock found in a recording's head.
#include "pc/recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "pc/key_script.h"
#include "pc/keys.h"
#include "pc/power.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

// Starts the recording at `path` with a fixed clock.
void RecordAt(const std::string& path) {
  // ReloadSettings takes in the environment, so both variables must be set before it, and
  // StartRecording comes last. The clock is fixed so that the head of the file can be compared
  // with kHead.
  pc_test::SetEnv("PCHOST_CLOCK", "00:00:01.00");
  pc_test::SetEnv("PCHOST_RECORD", path);
  pc_test::ReloadSettings();
  pc::detail::StartRecording("a window");
}

// Clears the variables and reloads after the stop, so that a later case in this process does not
// begin with this path or clock.
void EndRecording() {
  pc::detail::StopRecording();
  pc_test::SetEnv("PCHOST_RECORD", "");
  pc_test::SetEnv("PCHOST_CLOCK", "");
  pc_test::ReloadSettings();
}

const char kHead[] =
    "# recorded in a window: program \"pc_tests\", parameters \"\", PCHOST_ADAPTER=vga\n"
    "# PCHOST_CLOCK=00:00:01.00\n";

TEST(RecordingDeathTest, APlaceThatCannotTakeItSafelyIsRefusedBeforeTheStart) {
  const std::string dir = pc_test::TempDir();
  ASSERT_EQ(mkdir((dir + "folder").c_str(), 0700), 0);
  // Opening a FIFO for writing normally blocks until a reader comes, so a recorder that opened it
  // plainly would hang here.
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {dir + "folder", "not a regular file"},
      {dir + "fifo", "not a regular file"},  // refused, never waited for
      {dir + "missing/game.keys", "No such file or directory"},
  };
  // A link someone else planted in a shared folder.
  if (geteuid() == 0) {
    // The target does not exist, so a recorder that followed the link would create it, and the
    // lstat at the end would find it. Giving the link itself to another user takes root, hence the
    // condition.
    ASSERT_EQ(symlink((dir + "victim").c_str(), (dir + "planted").c_str()), 0);
    ASSERT_EQ(lchown((dir + "planted").c_str(), 4242, 4242), 0);
    cases.push_back({dir + "planted", "a link of another user's"});
  }
  for (const Case& c : cases) {
    // The pattern covers the child's whole stderr. The path enters it unescaped, so a name added
    // to the table must still match itself as a regex.
    EXPECT_EXIT(RecordAt(c.path), testing::ExitedWithCode(125),
                "^PCHOST_RECORD: cannot write \"" + c.path + "\": " + c.reason + "\n$")
        << c.path;
  }
  struct stat info {};
  EXPECT_NE(lstat((dir + "victim").c_str(), &info), 0) << "the planted link was followed";
}

TEST(Recording, AnOwnLinkIsWrittenThroughAndAnOldFileReplacedWhole) {
  const std::string dir = pc_test::TempDir();
  const std::string target = dir + "kept.keys";
  std::FILE* old = std::fopen(target.c_str(), "w");
  ASSERT_NE(old, nullptr);
  // Far longer than the new recording, so old bytes left by an open without truncation would show
  // after the Esc line.
  std::fputs(std::string(5000, '#').c_str(), old);
  std::fclose(old);
  ASSERT_EQ(symlink("kept.keys", (dir + "game.keys").c_str()), 0);
  RecordAt(dir + "game.keys");
  pc::detail::RecordKey(7, pc::detail::KeyFromName("Esc"), true);
  pc::detail::FlushRecording();
  EndRecording();
  EXPECT_EQ(support::ReadFile(target), std::string(kHead) + "@7 press Esc\n");
  struct stat info {};
  ASSERT_EQ(lstat((dir + "game.keys").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A file system that takes no more (here a file size limit): the recording
// stops where it is, says so once, and the program goes on.
void RecordIntoAFullFile(const std::string& path) {
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default kills the process. With the signal
  // ignored the write fails with EFBIG, the "File too large" of the expected message.
  std::signal(SIGXFSZ, SIG_IGN);
  // kHead's text takes 105 bytes, which leaves 195 for events of 15 to 18 bytes: the limit is met
  // after about a dozen ticks, well before 100.
  const struct rlimit limit = {300, 300};
  setrlimit(RLIMIT_FSIZE, &limit);
  RecordAt(path);
  for (uint64_t tick = 1; tick <= 100; ++tick) {
    pc::detail::RecordKey(tick, pc::detail::KeyFromName("Space"), tick % 2 == 1);
    pc::detail::FlushRecording();
  }
  std::fputs("went on\n", stderr);
  std::exit(pc::detail::Recording() ? 1 : 0);
}

TEST(RecordingDeathTest, AFileThatTakesNoMoreStopsTheRecordingOnce) {
  const std::string path = pc_test::TempDir() + "game.keys";
  // Anchored at both ends, the pattern also proves that the message comes once, though events go
  // on being recorded after the stop.
  EXPECT_EXIT(RecordIntoAFullFile(path), testing::ExitedWithCode(0),
              "^pc: the recording \"" + path + "\" stopped here: File too large\nwent on\n$");
  // What was written is a script still: whole lines up to where it stopped.
  pc::detail::KeyScript script;
  std::string error;
  const std::string text = support::ReadFile(path);
  EXPECT_TRUE(pc::detail::ParseKeyScript(text, &script, &error)) << error;
  EXPECT_GT(script.lines.size(), 5u);
}

TEST(Recording, StopsBeforeItGrowsPastWhatAKeyScriptHolds) {
  const std::string path = pc_test::TempDir() + "long.keys";
  testing::internal::CaptureStderr();
  RecordAt(path);
  const pc::detail::Key a = pc::detail::KeyFromName("A");
  // The loop ends when the recorder stops itself; the bound on tick only keeps a recorder that
  // never stops from looping on. Lines grow from 11 bytes ("@1 press A") to 17 at seven digits, so
  // 16 MiB fill up near tick 1050000.
  for (uint64_t tick = 1; pc::detail::Recording() && tick < 10000000; ++tick) {
    pc::detail::RecordKey(tick, a, true);
    if (tick % 4096 == 0) pc::detail::FlushRecording();
  }
  EndRecording();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pc: the recording \"" + path + "\" stopped here: a key script holds at most 16 MiB\n");
  std::string text, error;
  ASSERT_TRUE(pc::detail::ReadScriptFile(path, &text, &error)) << error;
  // The margin allows for a last batch that did not reach the file: 4096 lines of 17 bytes are
  // 69632 bytes, less than 100000.
  EXPECT_GT(text.size(), pc::detail::kMaxScriptBytes - 100000);
  pc::detail::KeyScript script;
  EXPECT_TRUE(pc::detail::ParseKeyScript(std::move(text), &script, &error)) << error;
}

TEST(Recording, TheStartClockIsFoundInTheHeadOnly) {
  struct Case {
    const char* script;
    bool ok, found;
    uint32_t hundredths;
    const char* error;
  };
  // In hundredths of a second, 10:20:30.40 is 3600000 + 120000 + 3000 + 40 = 3723040.
  const Case cases[] = {
      {"# recorded\n# PCHOST_CLOCK=10:20:30.40\n@5 press A\n", true, true, 3723040, ""},
      {"\n  # PCHOST_CLOCK=00:00:00.07  \r\n", true, true, 7, ""},
      {"@5 press A\n# PCHOST_CLOCK=10:20:30.40\n", true, false, 0, ""},  // after the events
      {"# PCHOST_CLOCK is the time of day\n@1 tap A\n", true, false, 0, ""},
      {"#PCHOST_CLOCK=10:20:30.40\n", true, false, 0, ""},
      {"", true, false, 0, ""},
      {"# head\n# PCHOST_CLOCK=24:00:00.00\n", false, false, 0,
       "line 2: PCHOST_CLOCK: \"24:00:00.00\" is not a time HH:MM:SS.hh"},
  };
  for (const Case& c : cases) {
    // Both start with values no case expects in their place, so a call that leaves found unset
    // fails the cases without a clock, and one that leaves hundredths unset fails those with one.
    bool found = true;
    uint32_t hundredths = 99;
    std::string error;
    EXPECT_EQ(pc::detail::FindRecordedClock(c.script, &found, &hundredths, &error), c.ok)
        << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    if (!c.ok) continue;
    EXPECT_EQ(found, c.found) << c.script;
    if (c.found) {
      EXPECT_EQ(hundredths, c.hundredths) << c.script;
    }
  }
}

// The window reads what it plays before anything shows.
void PlayInTheWindow(const std::string& path) {
  static char name[] = "prog";
  static char* argv[] = {name, nullptr};
  pc_test::SetEnv("DISPLAY", "");
  pc_test::SetEnv("WAYLAND_DISPLAY", "");
  pc_test::SetEnv("PCHOST_VIDEO", "window");
  pc_test::SetEnv("PCHOST_PLAY", path);
  pc::Start(1, argv);
  // Reached only if Start accepts the recording; the exit code 0 then fails the case, which wants
  // 125.
  std::fputs("started\n", stderr);
  pc::Exit(0);
}

TEST(RecordingDeathTest, ABadRecordingToPlayIsRefusedBeforeTheStart) {
  const std::string dir = pc_test::TempDir();
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"# PCHOST_CLOCK=10:00:00.00\n@5 press A\n@6 prss A\n", "line 3: unknown action"},
      {"# PCHOST_CLOCK=10:00:61.00\n@5 press A\n", "line 1: PCHOST_CLOCK: \"10:00:61.00\" is not"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "play.keys";
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(c.text, file);
    std::fclose(file);
    EXPECT_EXIT(PlayInTheWindow(path), testing::ExitedWithCode(125),
                std::string("^PCHOST_PLAY: ") + c.message)
        << c.text;
  }
  EXPECT_EXIT(PlayInTheWindow(dir + "none.keys"), testing::ExitedWithCode(125), "^PCHOST_PLAY: ");
}

}  // namespace
