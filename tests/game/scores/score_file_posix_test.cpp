// SPDX-License-Identifier: MIT
// The high-score file where only a POSIX system can be asked: tables and
// folders of other users (the cases run as nobody under root), FIFOs, links
// of the player's and of others, a file-size limit, a full file system, the
// names interrupted saves leave, and the XDG data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/core/main_program.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/game/scores/score_fixture.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace vorblix::scores {
namespace {

namespace fs = std::filesystem;
using support::ReadBytes;
using support::WriteBytes;

// Runs body in a child process that cannot pass file permissions the way
// root can (it becomes nobody when the tests run as root); true when body
// returned true.
bool AsUnprivileged(const std::function<bool()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A table the player may not write (0444, or someone else's 0644) is shown
// as it is and left as it is, by root's game too where it is 0444.
TEST_F(ScoreFile, ReadOnlyFileIsShownAndLeftAsItWas) {
  const Bytes stored = TableFile({Entry("KEPT", 5000)});
  const auto shown_and_kept = [] {
    InsertHighScore("NEW", 1);
    const bool loaded = LoadHighScores();
    const bool shown = HighName(0) == "KEPT" && HighScores[0] == 5000;
    InsertHighScore("NEW", 1);
    return loaded && shown && !SaveHighScores();
  };
  for (const mode_t mode : {0444, 0644}) {
    WriteBytes(file_, stored);
    chmod(file_.c_str(), mode);
    EXPECT_TRUE(AsUnprivileged(shown_and_kept)) << std::oct << mode;
    if (mode == 0444) {
      EXPECT_TRUE(shown_and_kept()) << "as this process";
    }
    EXPECT_EQ(ReadBytes(file_), stored) << std::oct << mode;
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"VORBLIX.HIS"}) << std::oct << mode;
  }
}

TEST_F(ScoreFile, ReadOnlyFolderTakesNoNewFile) {
  chmod(dir_.c_str(), 0555);
  EXPECT_TRUE(AsUnprivileged([] { return !LoadHighScores() && !SaveHighScores(); }));
  EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(ScoreFile, ReadOnlyFolderWithAWritableFileRewritesItInPlace) {
  WriteBytes(file_, TableFile({Entry("OLD", 1)}));
  chmod(file_.c_str(), 0666);
  chmod(dir_.c_str(), 0555);
  EXPECT_TRUE(AsUnprivileged([] {
    InsertHighScore("SHARED", 4000);
    return SaveHighScores();
  }));
  EXPECT_EQ(FilesInFolder(), std::set<std::string>{"VORBLIX.HIS"});
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(HighName(0), "SHARED");
  EXPECT_EQ(HighScores[0], 4000);
}

TEST_F(ScoreFile, SaveThatCannotWriteEveryByteLeavesTheOldFileWhole) {
  // A file-size limit makes every write stop after 500 bytes: the new file
  // beside the old one, and then the old one rewritten in place, whose
  // first bytes and length must be put back as they were.
  std::vector<Bytes> files = {TableFile(std::vector<Bytes>(12, Entry("OLD", 3))),
                              TableFile({Entry("SHORT", 2)}),
                              TableFile(std::vector<Bytes>(15, Entry("LONG", 1)))};
  for (const Bytes& stored : files) {
    WriteBytes(file_, stored);
    chmod(file_.c_str(), 0666);  // the player's to write
    EXPECT_TRUE(AsUnprivileged([] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{500, 500};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
      InsertHighScore("NEW", 100);
      return !SaveHighScores();
    })) << stored.size()
        << " bytes";
    EXPECT_EQ(ReadBytes(file_), stored) << stored.size() << " bytes";
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"VORBLIX.HIS"});
  }
}

TEST_F(ScoreFile, BadPathsAndOtherKindsOfFileFallBackSilently) {
  ASSERT_EQ(mkfifo((dir_ + "/PIPE.HIS").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", dir_ + "/DEVICE.HIS");
  for (const std::string& name : {dir_ + "/PIPE.HIS", dir_ + "/DEVICE.HIS"}) {
    core::ScoreFileName = name;
    InsertHighScore("GONE", 10);
    EXPECT_FALSE(LoadHighScores()) << name;
    ExpectDefaultEntry(0);
    EXPECT_FALSE(SaveHighScores()) << name;
  }
  EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"DEVICE.HIS", "PIPE.HIS"}));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ScoreFile, SaveThroughALinkWritesTheFileItPointsAt) {
  fs::create_directory(dir_ + "/shared");
  WriteBytes(dir_ + "/shared/real.his", {});
  fs::create_symlink("shared/real.his", file_);
  InsertHighScore("LINKED", 42);
  ASSERT_TRUE(SaveHighScores());
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(ReadBytes(dir_ + "/shared/real.his").size(), size_t{kFileBytes});
  ResetHighScores();
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(HighName(0), "LINKED");
}

// The player (nobody, when the tests run as root) keeps a table in a folder
// of their own, mine/notes; links at the score file's path in a shared
// folder (mode 1777) belong to the player, to root or to someone else.
TEST_F(ScoreFile, SaveWritesThroughNoLinkButThePlayersOwnOrRoots) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kPlayer = 65534, kOther = 4242;
  struct Case {
    const char* what;
    uid_t link_owner;
    const char* points_at;   // from the shared folder
    const char* written_at;  // where the save puts the table, or nullptr
  };
  const Case cases[] = {
      {"someone else's link to the player's file", kOther, "mine/notes", nullptr},
      {"someone else's dangling link", kOther, "mine/new.his", nullptr},
      {"the player's own link", kPlayer, "mine/notes", "mine/notes"},
      {"the player's own dangling link", kPlayer, "mine/new.his", "mine/new.his"},
      {"root's link", 0, "mine/notes", "mine/notes"},
      {"the player's link to someone else's link", kPlayer, "mine/other-hop", nullptr},
      {"the player's link to the player's link", kPlayer, "mine/own-hop", "mine/notes"},
      {"the player's link to itself", kPlayer, "VORBLIX.HIS", nullptr},
      {"the player's link to a folder", kPlayer, "mine", nullptr},
  };
  const Bytes stored = TableFile({Entry("NOTES", 99)});
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ + "/mine");
    chmod(dir_.c_str(), 01777);
    WriteBytes(dir_ + "/mine/notes", stored);
    fs::create_symlink("notes", dir_ + "/mine/other-hop");
    fs::create_symlink("notes", dir_ + "/mine/own-hop");
    fs::create_symlink(c.points_at, file_);
    for (const char* mine : {"/mine", "/mine/notes", "/mine/own-hop"}) {
      ASSERT_EQ(lchown((dir_ + mine).c_str(), kPlayer, kPlayer), 0);
    }
    ASSERT_EQ(lchown((dir_ + "/mine/other-hop").c_str(), kOther, kOther), 0);
    ASSERT_EQ(lchown(file_.c_str(), c.link_owner, c.link_owner), 0);

    const bool expect_saved = c.written_at != nullptr;
    EXPECT_TRUE(AsUnprivileged([expect_saved] {
      InsertHighScore("PLAYER", 500);
      return SaveHighScores() == expect_saved;
    })) << c.what;
    EXPECT_EQ(fs::read_symlink(file_), c.points_at) << c.what << ": the link stays";
    EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"VORBLIX.HIS", "mine"})) << c.what;
    const bool new_file = expect_saved && std::string(c.written_at) == "mine/new.his";
    EXPECT_EQ(fs::exists(dir_ + "/mine/new.his"), new_file) << c.what;
    if (expect_saved) {
      core::ScoreFileName = dir_ + "/" + c.written_at;
      ASSERT_TRUE(LoadHighScores()) << c.what;
      EXPECT_EQ(HighName(0), "PLAYER") << c.what;
      core::ScoreFileName = file_;
    }
    if (!expect_saved || new_file) {
      EXPECT_EQ(ReadBytes(dir_ + "/mine/notes"), stored) << c.what;
    }
  }
}

// A load follows the links a save would write through and no other: through
// someone else's link the game would show a file of the player's (or a
// device) as its table.
TEST_F(ScoreFile, LoadReadsThroughTheLinksASaveWritesThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  WriteBytes(dir_ + "/notes", TableFile({Entry("NOTES", 99)}));
  fs::create_symlink("notes", file_);
  for (const uid_t owner : {4242u, 0u}) {
    ASSERT_EQ(lchown(file_.c_str(), owner, owner), 0);
    const bool followed = owner == 0;
    EXPECT_EQ(LoadHighScores(), followed) << "owner " << owner;
    EXPECT_EQ(HighName(0), followed ? "NOTES" : "Empty") << "owner " << owner;
  }
}

// What interrupted saves left beside the table: a new table that never got
// its name (".VORBLIX.HIS.save-" with the pid and host of its writer) is the
// player's own and goes once its writer is gone or it is a minute old; so do
// the temporary files of earlier versions once a minute old. Nothing else.
TEST_F(ScoreFile, SaveRemovesWhatInterruptedSavesLeftAndNothingElse) {
  const pid_t gone = support::GoneProcess();
  const std::string dead = support::SaveLeftoverName(".VORBLIX.HIS.save-", gone);
  const std::string alive = support::SaveLeftoverName(".VORBLIX.HIS.save-", getppid());
  const std::string elsewhere = ".VORBLIX.HIS.save-" + std::to_string(gone) + "@other-box";
  struct Case {
    std::string name;
    int age_seconds;
    bool link;
    bool removed;
  };
  const std::vector<Case> cases = {
      {dead, 0, false, true},
      {dead, 0, true, false},  // a link of that name is no table
      {alive, 0, false, false},
      {alive, 120, false, true},
      {elsewhere, 0, false, false},  // its writer may run on another host
      {elsewhere, 120, false, true},
      {".vorblix-save-AbC123", 0, false, false},
      {".vorblix-save-AbC123", 120, false, true},
      {".vorblix-save-AbC12", 120, false, false},
      {support::SaveLeftoverName(".OTHER.HIS.save-", 1), 120, false, false},
      {"notes", 120, false, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const std::string path = dir_ + "/" + c.name;
    if (c.link) {
      fs::create_symlink("notes", path);
    } else {
      WriteBytes(path, {1, 2, 3});
      const timespec times[2] = {{time(nullptr) - c.age_seconds, 0},
                                 {time(nullptr) - c.age_seconds, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
    ASSERT_TRUE(SaveHighScores()) << c.name;
    std::set<std::string> expected = {"VORBLIX.HIS"};
    if (!c.removed) expected.insert(c.name);
    EXPECT_EQ(FilesInFolder(), expected) << c.name << ", " << c.age_seconds << " s old";
  }
}

TEST_F(ScoreFile, SomeoneElsesLeftoverIsKept) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string name = ".vorblix-save-AbC123";
  WriteBytes(dir_ + "/" + name, {1, 2, 3});
  const timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
  utimensat(AT_FDCWD, (dir_ + "/" + name).c_str(), times, 0);
  ASSERT_EQ(chown((dir_ + "/" + name).c_str(), 4242, 4242), 0);
  ASSERT_TRUE(SaveHighScores());
  EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"VORBLIX.HIS", name}));
}

// On a full file system no new file can be written; the old table is
// rewritten where it is, and without one nothing is saved. A small tmpfs,
// mounted in a mount namespace of the child's own, is the full disk.
TEST_F(ScoreFile, FullFileSystemRewritesTheOldTableInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  const std::string disk = dir_ + "/disk";
  fs::create_directory(disk);
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
      _exit(3);
    }
    const std::string table = disk + "/VORBLIX.HIS";
    core::ScoreFileName = table;
    const std::string filler = disk + "/filler";
    auto fill = [&filler] {
      std::FILE* out = std::fopen(filler.c_str(), "ab");
      const std::vector<char> block(512, 'f');
      while (out != nullptr && std::fwrite(block.data(), 1, block.size(), out) == block.size() &&
             std::fflush(out) == 0) {
      }
      if (out != nullptr) std::fclose(out);
    };
    bool ok = true;
    // No table yet and no room for one.
    fill();
    InsertHighScore("LOST", 7);
    ok = ok && !SaveHighScores() && !fs::exists(table);
    fs::remove(filler);
    // A table, then the disk full around it.
    ok = ok && SaveHighScores();
    fill();
    ResetHighScores();
    InsertHighScore("KEPT", 8);
    ok = ok && SaveHighScores();
    ResetHighScores();
    ok = ok && LoadHighScores() && HighName(0) == "KEPT" && HighScores[0] == 8;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(disk)) names.insert(e.path().filename().string());
    ok = ok && names == std::set<std::string>{"VORBLIX.HIS", "filler"};
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScoreDataFolder, XdgDataHomeWhenAbsoluteElseHomesLocalShare) {
  struct Case {
    const char* data_home;  // nullptr: unset
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"/d", "/h", "/d/vorblix"},
      {nullptr, "/h", "/h/.local/share/vorblix"},
      {"", "/h", "/h/.local/share/vorblix"},
      {"relative", "/h", "/h/.local/share/vorblix"},  // ignored, as XDG says
      {nullptr, "h", ""},
      {"d", nullptr, ""},
  };
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string data_before = saved_data ? saved_data : "", home_before = saved_home;
  for (const Case& c : cases) {
    c.data_home ? setenv("XDG_DATA_HOME", c.data_home, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(DataFolder(), c.folder) << (c.data_home ? c.data_home : "unset");
  }
  saved_data ? setenv("XDG_DATA_HOME", data_before.c_str(), 1) : unsetenv("XDG_DATA_HOME");
  setenv("HOME", home_before.c_str(), 1);
}

TEST_F(ScoreFile, PlaceIsBesideAWritableProgramElseInTheDataFolder) {
  const std::string data = dir_ + "/data/vorblix";
  const ScorePlace plain = ChooseScorePlace(dir_ + "/vorblix", data);
  EXPECT_EQ(plain.path, dir_ + "/VORBLIX.HIS");
  EXPECT_EQ(plain.earlier, "VORBLIX.HIS");  // where earlier versions kept it
  EXPECT_FALSE(plain.in_data_folder);
  // A name with an extension always had its table beside it.
  const ScorePlace named = ChooseScorePlace(dir_ + "/blocks.exe", data);
  EXPECT_EQ(named.path, dir_ + "/BLOCKS.HIS");
  EXPECT_EQ(named.earlier, "");
  // No data folder: beside the program, whether it can be written or not.
  chmod(dir_.c_str(), 0555);
  EXPECT_TRUE(AsUnprivileged([this, data] {
    const ScorePlace installed = ChooseScorePlace(dir_ + "/blocks.exe", data);
    const ScorePlace nowhere = ChooseScorePlace(dir_ + "/vorblix", "");
    return installed.path == data + "/BLOCKS.HIS" && installed.in_data_folder &&
           nowhere.path == dir_ + "/VORBLIX.HIS" && !nowhere.in_data_folder;
  }));
  // A table there that the player may not write counts as the folder does.
  chmod(dir_.c_str(), 0777);
  WriteBytes(file_, TableFile({Entry("ROOT", 1)}));
  chmod(file_.c_str(), 0444);
  EXPECT_TRUE(AsUnprivileged([this, data] {
    return ChooseScorePlace(dir_ + "/vorblix", data).path == data + "/VORBLIX.HIS";
  }));
}

}  // namespace
}  // namespace vorblix::scores
