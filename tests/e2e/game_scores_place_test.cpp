// SPDX-License-Identifier: MIT
// Where the real game keeps its high-score table: beside a copy the player
// may write, in the player's data folder for an installed copy the player
// may not, the table an earlier version left in the current folder carried
// over, and the message when it cannot be saved at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using support::Entries;
using support::ReadFile;
using support::RunResult;
using support::WriteFile;

// One block dropped, the game ended with Esc, then the window's close
// button: the ending saves whatever screen the game is on (a name asked for
// when the stored table holds -1s).
constexpr char kShortGame[] = "@20 tap Space\n@40 tap Esc\n@100 close\n";

// As root the game runs as nobody, who cannot write a folder of root's; as
// anyone else it runs as the test, whose own folders of mode 0555 it
// cannot write either.
constexpr uid_t kNobody = 65534;
uid_t Player() {
  return geteuid() == 0 ? kNobody : 0;
}

// The score of the table's last entry: the only plain bytes of an entry.
// The -1s of a stored table show that it was read and written back.
bool LastScoreIsMinusOne(const std::string& table) {
  return table.size() == 1020 && table.substr(1016) == std::string(4, '\xFF');
}

class ScorePlace : public testing::Test {
 protected:
  // A folder the player can pass through: under /tmp for nobody.
  void SetUp() override {
    ASSERT_FALSE(top_.dir.empty());
    chmod(top_.dir.c_str(), 0755);
    for (const char* name : {"/bin", "/run", "/home"}) fs::create_directory(top_.dir + name);
    chmod(Run().c_str(), 0777);
    if (Player() != 0) {
      ASSERT_EQ(chown(Home().c_str(), Player(), Player()), 0);
    }
  }
  std::string Bin() const { return top_.dir + "/bin"; }
  std::string Run() const { return top_.dir + "/run"; }
  std::string Home() const { return top_.dir + "/home"; }
  std::string Game() const { return Bin() + "/vorblix"; }
  void PlaceGame() const {
    support::CopyProgram(support::BuiltProgram("vorblix"), Game());
    chmod(Game().c_str(), 0755);
  }
  // The installed game's folder, which the player may not write.
  void Install() const {
    PlaceGame();
    chmod(Bin().c_str(), 0555);
  }
  RunResult Play(const std::string& program, support::Environment env = {}, uid_t user = 0) {
    const std::string keys = top_.dir + "/game.keys";
    WriteFile(keys, kShortGame);
    chmod(keys.c_str(), 0644);
    support::RunOptions options;
    options.working_dir = Run();
    options.env = support::Merged(support::HeadlessSettings(keys), env);
    options.env.emplace_back("HOME", Home());
    options.user = user;
    options.timeout_seconds = 60;
    return support::RunProgram(program, options);
  }
  void TearDown() override { chmod(Bin().c_str(), 0755); }

  const support::TempFolder top_{"place", geteuid() == 0 ? "/tmp" : support::TempBase()};
};

TEST_F(ScorePlace, StandsBesideACopyThePlayerMayWriteWhereverItStartsFrom) {
  PlaceGame();
  // A second name of the same program in a folder of its own keeps its own
  // table there: the folder is the one of the path it was started by.
  fs::create_directory(top_.dir + "/other");
  fs::create_hard_link(Game(), top_.dir + "/other/VORBLIX.EXE");
  WriteFile(Bin() + "/VORBLIX.HIS", support::GarbledTableOfMinusOnes());
  for (const std::string& program : {Game(), top_.dir + "/other/VORBLIX.EXE"}) {
    const RunResult run = Play(program);
    EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
    EXPECT_EQ(run.err, "") << program;
  }
  EXPECT_TRUE(LastScoreIsMinusOne(ReadFile(Bin() + "/VORBLIX.HIS")));
  EXPECT_EQ(ReadFile(top_.dir + "/other/VORBLIX.HIS").size(), 1020u);
  EXPECT_FALSE(LastScoreIsMinusOne(ReadFile(top_.dir + "/other/VORBLIX.HIS")));
  EXPECT_EQ(Entries(Run()), std::set<std::string>{});
  EXPECT_EQ(Entries(Home()), std::set<std::string>{});
}

TEST_F(ScorePlace, AnInstalledCopyKeepsThePlayersTableInTheDataFolder) {
  if (geteuid() == 0 && access("/tmp", X_OK) != 0) GTEST_SKIP() << "nobody cannot reach /tmp";
  Install();
  struct Case {
    const char* what;
    support::Environment env;
    std::string table;  // where the player's table is
    std::string made;   // the first folder the game had to make
  };
  const std::string data = top_.dir + "/home/data";
  const Case cases[] = {
      {"XDG_DATA_HOME unset", {}, Home() + "/.local/share/vorblix/VORBLIX.HIS", Home() + "/.local"},
      {"XDG_DATA_HOME absolute", {{"XDG_DATA_HOME", data}}, data + "/vorblix/VORBLIX.HIS", data},
      {"XDG_DATA_HOME relative, so ignored",
       {{"XDG_DATA_HOME", "data"}},
       Home() + "/.local/share/vorblix/VORBLIX.HIS",
       Home() + "/.local"},
  };
  for (const Case& c : cases) {
    fs::remove_all(Home() + "/.local");
    fs::remove_all(data);
    for (int round = 0; round < 2; ++round) {
      const RunResult run = Play(Game(), c.env, Player());
      EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.err;
      EXPECT_EQ(run.err, "") << c.what;
      if (round == 0) WriteFile(c.table, support::GarbledTableOfMinusOnes());
    }
    // The second round read the table the first one left there.
    EXPECT_TRUE(LastScoreIsMinusOne(ReadFile(c.table))) << c.what;
    struct stat info;
    for (const std::string& folder : {c.made, fs::path(c.table).parent_path().string()}) {
      ASSERT_EQ(stat(folder.c_str(), &info), 0) << c.what << ": " << folder;
      EXPECT_EQ(info.st_mode & 0777, 0700u) << c.what << ": " << folder;
    }
    EXPECT_EQ(Entries(Bin()), std::set<std::string>{"vorblix"}) << c.what;
    EXPECT_EQ(Entries(Run()), std::set<std::string>{}) << c.what;
  }
}

TEST_F(ScorePlace, ATableBesideThePlayerMayNotWriteIsLeftAndTheDataFolderUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "a file the player cannot write needs another user";
  PlaceGame();
  chmod(Bin().c_str(), 0777);  // anyone may add files, but the table is root's
  const std::string stored = support::GarbledTableOfMinusOnes();
  WriteFile(Bin() + "/VORBLIX.HIS", stored);
  chmod((Bin() + "/VORBLIX.HIS").c_str(), 0644);
  const RunResult run = Play(Game(), {}, kNobody);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(Bin() + "/VORBLIX.HIS"), stored);
  EXPECT_EQ(Entries(Bin()), (std::set<std::string>{"VORBLIX.HIS", "vorblix"}));
  const std::string table = Home() + "/.local/share/vorblix/VORBLIX.HIS";
  EXPECT_EQ(ReadFile(table).size(), 1020u);
  struct stat info;
  ASSERT_EQ(stat(table.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
}

TEST_F(ScorePlace, TheTableOfAnEarlierVersionInTheCurrentFolderIsCarriedOverOnce) {
  PlaceGame();
  const std::string old = Run() + "/VORBLIX.HIS";
  const std::string stored = support::GarbledTableOfMinusOnes();
  WriteFile(old, stored);
  const RunResult first = Play(Game());
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.err, "vorblix: the high scores of \"" + old + "\" are kept in \"" + Bin() +
                           "/VORBLIX.HIS\" from now on\n");
  EXPECT_TRUE(LastScoreIsMinusOne(ReadFile(Bin() + "/VORBLIX.HIS")));
  EXPECT_EQ(ReadFile(old), stored) << "the old table is left as it was";

  // From then on the new place is read, and nothing more is said.
  WriteFile(Bin() + "/VORBLIX.HIS", "");
  const RunResult second = Play(Game());
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_FALSE(LastScoreIsMinusOne(ReadFile(Bin() + "/VORBLIX.HIS")));
}

TEST_F(ScorePlace, ATableThatCannotBeSavedIsSaidWithItsPathAndReasonAfterTheExitScreen) {
  Install();
  chmod(Home().c_str(), 0555);  // no data folder can be made either
  const RunResult run = Play(Game(), {}, Player());
  chmod(Home().c_str(), 0755);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("This game is freeware!"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "vorblix: the high scores were not saved in \"" + Home() +
                         "/.local/share/vorblix/VORBLIX.HIS\": \"" + Home() +
                         "/.local\": Permission denied\n");
  EXPECT_EQ(Entries(Home()), std::set<std::string>{});
}

TEST_F(ScorePlace, ADataFolderThatIsNotThePlayersOwnTakesNoTable) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user's needs root";
  Install();
  constexpr uid_t kOther = 4242;
  const std::string data = Home() + "/data", folder = data + "/vorblix";
  struct Case {
    const char* what;
    bool link;  // folder is a link (of kOther's) to a folder of the player's
    uid_t owner;
  };
  for (const Case& c :
       {Case{"another user's folder", false, kOther}, Case{"another user's link", true, kOther}}) {
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string target = c.link ? Home() + "/elsewhere" : folder;
    fs::create_directory(target);
    chmod(target.c_str(), 0777);
    ASSERT_EQ(chown(target.c_str(), c.link ? kNobody : c.owner, 0), 0);
    if (c.link) {
      fs::create_directory_symlink(target, folder);
      ASSERT_EQ(lchown(folder.c_str(), c.owner, 0), 0);
    }
    const RunResult run = Play(Game(), {{"XDG_DATA_HOME", data}}, kNobody);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_EQ(run.err, "vorblix: the high scores were not saved in \"" + folder +
                           "/VORBLIX.HIS\": \"" + folder + "\" is " + c.what + "\n");
    EXPECT_EQ(Entries(target), std::set<std::string>{}) << c.what;
  }
}

}  // namespace
