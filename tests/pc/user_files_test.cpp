// SPDX-License-Identifier: MIT
// The files at paths a user named: which links are followed, what is read
// and replaced, what is left alone, and what interrupted writes leave.
#include "pc/user_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace {

namespace fs = std::filesystem;
using support::ReadFile;
using support::WriteFile;

class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  mode_t Mode(const std::string& name) const {
    struct stat info {};
    stat(Path(name).c_str(), &info);
    return info.st_mode & 07777;
  }
  const support::TempFolder folder_{"user_files"};
  const std::string dir_ = folder_.dir;
};

// A link of the user's own or of root's is followed, anyone else's never:
// neither read through nor written through, dangling or not.
TEST_F(UserFiles, OnlyTheUsersOwnOrRootsLinksAreFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  struct Case {
    const char* what;
    uid_t owner;
    const char* points_at;
    bool followed;
  };
  const Case cases[] = {
      {"someone else's link", 4242, "notes", false},
      {"someone else's dangling link", 4242, "new", false},
      {"root's link", 0, "notes", true},
      {"root's link to someone else's", 0, "hop", false},
  };
  for (const Case& c : cases) {
    WriteFile(Path("notes"), "my notes\n");
    fs::remove(Path("new"));
    fs::remove(Path("hop"));
    fs::remove(Path("at"));
    fs::create_symlink("notes", Path("hop"));
    ASSERT_EQ(lchown(Path("hop").c_str(), 4242, 4242), 0);
    fs::create_symlink(c.points_at, Path("at"));
    ASSERT_EQ(lchown(Path("at").c_str(), c.owner, c.owner), 0);

    std::string text, error;
    EXPECT_EQ(pc::ReadUserFile(Path("at"), 1 << 20, false, &text, &error),
              c.followed && std::string(c.points_at) == "notes")
        << c.what;
    if (!c.followed) {
      EXPECT_EQ(error, "a link of another user's") << c.what;
    }
    EXPECT_EQ(pc::ReplaceFile(Path("at"), "new bytes", &error), c.followed) << c.what;
    EXPECT_EQ(ReadFile(Path("notes")), c.followed ? "new bytes" : "my notes\n") << c.what;
    EXPECT_FALSE(fs::exists(Path("new"))) << c.what;
    EXPECT_TRUE(fs::is_symlink(Path("at"))) << c.what << ": the link stays";
  }
}

// Nothing waits on a FIFO, and only a regular file is read or replaced.
TEST_F(UserFiles, OnlyRegularFilesAreReadOrReplacedAndNothingWaits) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  fs::create_symlink("/dev/null", Path("device"));
  for (const char* name : {"fifo", "folder", "device"}) {
    std::string text, error;
    EXPECT_FALSE(pc::ReadUserFile(Path(name), 100, true, &text, &error)) << name;
    EXPECT_EQ(error, "not a regular file") << name;
    EXPECT_FALSE(pc::ReplaceFile(Path(name), "x", &error)) << name;
    EXPECT_EQ(error, "not a regular file") << name;
  }
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  std::string text = "stale", error;
  EXPECT_TRUE(pc::ReadUserFile(Path("missing"), 100, true, &text, &error));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(pc::ReadUserFile(Path("missing"), 100, false, &text, &error));
  WriteFile(Path("big"), std::string(101, 'x'));
  EXPECT_FALSE(pc::ReadUserFile(Path("big"), 100, false, &text, &error));
  EXPECT_EQ(error, "larger than 100 bytes");
}

// A replacement keeps the old file's mode; a new file takes the umask's; a
// file without write permission is left alone, even by root.
TEST_F(UserFiles, ReplacementKeepsTheModeAndLeavesAReadOnlyFileAlone) {
  WriteFile(Path("kept"), "old");
  chmod(Path("kept").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(pc::ReplaceFile(Path("kept"), "new", &error)) << error;
  EXPECT_EQ(ReadFile(Path("kept")), "new");
  EXPECT_EQ(Mode("kept"), 0640u);

  const mode_t mask = umask(022);
  ASSERT_TRUE(pc::ReplaceFile(Path("made"), "made", &error)) << error;
  umask(mask);
  EXPECT_EQ(Mode("made"), 0644u);

  WriteFile(Path("locked"), "old");
  chmod(Path("locked").c_str(), 0444);
  EXPECT_FALSE(pc::ReplaceFile(Path("locked"), "new", &error));
  EXPECT_EQ(error, "read-only");
  EXPECT_EQ(ReadFile(Path("locked")), "old");
  EXPECT_EQ(support::Entries(dir_), (std::set<std::string>{"kept", "locked", "made"}));

  // Kept open, the file goes on at its end.
  const int fd = pc::ReplaceFileKeepOpen(Path("kept"), "head\n", &error);
  ASSERT_GE(fd, 0) << error;
  ASSERT_EQ(pc::WriteFully(fd, "more\n", 5), 5u);
  close(fd);
  EXPECT_EQ(ReadFile(Path("kept")), "head\nmore\n");
}

// What interrupted writes left: the user's own names of a writer that is
// gone, or a minute old; an older version's mkstemp names a minute old.
// Not a fresh one, not a user's own file of a like name, nor anyone's link.
TEST_F(UserFiles, ReplacementRemovesWhatInterruptedOnesLeftAndNothingElse) {
  const pid_t gone = support::GoneProcess();
  struct Case {
    std::string name;
    bool old, removed;
  };
  const std::string alive = support::SaveLeftoverName(".pchost.conf.save-", getppid());
  const Case cases[] = {
      {support::SaveLeftoverName(".pchost.conf.save-", gone), false, true},
      {alive, false, false},
      {alive + "x", true, true},
      {"pchost.conf.a1B2c3", true, true},
      {"pchost.conf.Q9z8Y7", false, false},  // its writer may still be at work
      {"pchost.conf.backup", true, false},   // six small letters: the user's
      {"pchost.conf.a1-2c3", true, false},
      {"pchost.conf.a1B2c", true, false},
  };
  const timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const Case& c : cases) {
    WriteFile(Path(c.name), "left");
    if (c.old) utimes(Path(c.name).c_str(), long_ago);
  }
  std::string error;
  ASSERT_TRUE(pc::ReplaceFile(Path("pchost.conf"), "A=1\n", &error, "pchost.conf.")) << error;
  for (const Case& c : cases) EXPECT_EQ(fs::exists(Path(c.name)), !c.removed) << c.name;
}

// A new file never replaces anything at its name: a file, or a link of
// anyone's, dangling or not; where the name is free the file appears whole.
TEST_F(UserFiles, ANewFileNeverReplacesAnything) {
  WriteFile(Path("file"), "mine");
  fs::create_symlink("nowhere", Path("dangling"));
  for (const char* name : {"file", "dangling"}) {
    std::string error;
    bool taken = false;
    EXPECT_FALSE(pc::WriteNewFile(Path(name), "new", &error, &taken)) << name;
    EXPECT_TRUE(taken) << name;
  }
  EXPECT_EQ(ReadFile(Path("file")), "mine");
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  std::string error;
  bool taken = true;
  ASSERT_TRUE(pc::WriteNewFile(Path("free"), "new", &error, &taken)) << error;
  EXPECT_FALSE(taken);
  EXPECT_EQ(ReadFile(Path("free")), "new");
  EXPECT_FALSE(pc::WriteNewFile(Path("missing/x"), "new", &error, &taken));
  EXPECT_FALSE(taken);
  EXPECT_EQ(support::Entries(dir_), (std::set<std::string>{"dangling", "file", "free"}));
}

}  // namespace
