// SPDX-License-Identifier: MIT
// The real game saving its table under interruption and attack. Killed at
// every file operation of the save (through a preloaded shim), with a second
// SIGTERM or a file-size limit during the write, or at random instants over
// a few hundred runs, it leaves the table whole, the old one or the new one,
// and nothing else in the folder but, for a kill between naming the new
// table and renaming it, one name of the killed writer's own that the next
// save removes. With its writes split and interrupted it stores the whole
// table; two games ending together keep both their entries. Started from a
// shared folder with someone else's link in the table's place or at a
// snapshot's name, it leaves the linked file alone.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/scores/old_table.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using support::ReadFile;
using support::RunResult;
using support::WriteFile;

const std::set<std::string> kOnlyTheTable = {"VORBLIX.EXE", "VORBLIX.HIS"};
constexpr char kLeftoverPrefix[] = ".VORBLIX.HIS.save-";

using scores_test::OldTable;

// The golden full game (a name typed into the table, then Esc), without its
// snapshots, so that the game writes nothing but its table.
std::string GameKeys() {
  std::istringstream golden(ReadFile(GOLDEN_GAME_KEYS));
  std::string keys, line;
  while (std::getline(golden, line)) {
    if (line.find("snap") == std::string::npos) keys += line + "\n";
  }
  return keys;
}

using support::Entries;

// The same game every time: its clock is the script's.
support::Environment GameSettings(const std::string& keys, const std::string& snapshots) {
  return support::Merged(support::HeadlessSettings(keys, snapshots),
                         {{"PCHOST_CLOCK", "09:00:00.00"}});
}

std::set<std::string> Extras(const std::string& dir) {
  std::set<std::string> extras = Entries(dir);
  for (const std::string& name : kOnlyTheTable) extras.erase(name);
  return extras;
}

class SaveKill : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    ASSERT_FALSE(side_.empty());
    table_ = dir_ + "/VORBLIX.HIS";
    support::CopyProgram(VORBLIX, dir_ + "/VORBLIX.EXE");
    WriteFile(side_ + "/game.keys", GameKeys());
    // The table a whole run makes of the old one: the game is the same
    // every time (its clock is the script's), and so is the filler.
    ResetTable();
    ASSERT_EQ(Run().exit_code, 0);
    new_table_ = ReadFile(table_);
    ASSERT_EQ(new_table_.size(), 1020u);
    ASSERT_NE(new_table_, old_table_);
    ResetTable();
  }
  void ResetTable() { WriteFile(table_, old_table_); }

  support::Environment GameEnv() const {
    return GameSettings(side_ + "/game.keys", side_ + "/snap-");
  }

  RunResult Run(support::Environment extra = {}) const {
    support::RunOptions options;
    options.working_dir = dir_;
    options.env = GameEnv();
    if (!extra.empty()) {
      // The sanitizers' runtime wants to be first; the shim stands before it.
      options.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
      options.env.emplace_back("LD_PRELOAD", KILL_SHIM);
    }
    for (auto& e : extra) options.env.push_back(std::move(e));
    return support::RunProgram(dir_ + "/VORBLIX.EXE", options);
  }

  // The calls the shim counts in a whole run, as "name argument".
  std::vector<std::string> CallLog(support::Environment extra) const {
    const std::string log = side_ + "/calls.log";
    fs::remove(log);
    extra.emplace_back("KILL_SHIM_LOG", log);
    EXPECT_EQ(Run(std::move(extra)).exit_code, 0);
    std::vector<std::string> calls;
    std::istringstream lines(ReadFile(log));
    std::string line;
    while (std::getline(lines, line)) calls.push_back(line.substr(line.find(' ') + 1));
    return calls;
  }

  // After an interrupted save: the table is one of the two whole tables and
  // the next run, a whole one, leaves nothing but the table.
  void ExpectWholeAndCleanedUp(const std::string& what, bool* kept_old) {
    const std::string table = ReadFile(table_);
    EXPECT_TRUE(table == old_table_ || table == new_table_)
        << what << ": a table of " << table.size() << " bytes, neither the old nor the new";
    *kept_old = table == old_table_;
    for (const std::string& extra : Extras(dir_)) {
      EXPECT_EQ(extra.rfind(kLeftoverPrefix, 0), 0u) << what << ": left " << extra;
    }
    EXPECT_EQ(Run().exit_code, 0) << what;
    EXPECT_EQ(Entries(dir_), kOnlyTheTable) << what << ": the next save cleans up";
    EXPECT_EQ(ReadFile(table_).size(), 1020u) << what;
  }

  const support::TempFolder game_folder_{"save_kill"}, side_folder_{"save_kill"};
  const std::string dir_ = game_folder_.dir;   // the program, its table, nothing else
  const std::string side_ = side_folder_.dir;  // the key script and the shim's log
  std::string table_;
  const std::string old_table_ = OldTable();
  std::string new_table_;
};

struct Mode {
  const char* name;
  support::Environment env;
  bool unnamed;  // the file system gives unnamed files
};

const Mode kModes[] = {
    {"unnamed files", {}, true},
    {"no unnamed files", {{"KILL_SHIM_NO_TMPFILE", "1"}}, false},
};

TEST_F(SaveKill, AtEveryFileOperationTheTableIsOldOrNewAndNothingElseStays) {
  for (const Mode& mode : kModes) {
    const std::vector<std::string> calls = CallLog(mode.env);
    ResetTable();
    auto has = [&calls](const std::string& name) {
      for (const std::string& call : calls) {
        if (call.rfind(name + " ", 0) == 0) return true;
      }
      return false;
    };
    ASSERT_TRUE(has("rename")) << mode.name << ": the shim sees the save";
    EXPECT_EQ(has("open-unnamed") && has("linkat"), mode.unnamed) << mode.name;

    int old_kept = 0, new_stored = 0;
    for (size_t n = 1; n <= calls.size(); ++n) {
      const std::string what = std::string(mode.name) + ", killed at " + calls[n - 1];
      auto env = mode.env;
      env.emplace_back("KILL_SHIM_AT", std::to_string(n));
      EXPECT_EQ(Run(env).exit_code, 128 + SIGKILL) << what;
      // With unnamed files a name exists only between naming and renaming.
      if (mode.unnamed && !Extras(dir_).empty()) {
        EXPECT_EQ(calls[n - 1].rfind("rename ", 0), 0u) << what;
      }
      bool kept_old = false;
      ExpectWholeAndCleanedUp(what, &kept_old);
      ++(kept_old ? old_kept : new_stored);
      ResetTable();
    }
    EXPECT_GT(old_kept, 0) << mode.name;
    EXPECT_GT(new_stored, 0) << mode.name;
  }
}

TEST_F(SaveKill, SecondSigtermOrFileSizeLimitDuringTheWriteKeepsTheOldTable) {
  for (const Mode& mode : kModes) {
    const std::vector<std::string> calls = CallLog(mode.env);
    ResetTable();
    size_t table_write = 0;
    for (size_t n = 1; n <= calls.size() && table_write == 0; ++n) {
      if (calls[n - 1].rfind("write ", 0) == 0 &&
          calls[n - 1].find("count=1020") != std::string::npos) {
        table_write = n;
      }
    }
    ASSERT_NE(table_write, 0u) << mode.name;

    // The first SIGTERM asks for the ending, which is running already; the
    // second ends the program where it stands.
    auto env = mode.env;
    env.insert(env.end(), {{"KILL_SHIM_AT", std::to_string(table_write)},
                           {"KILL_SHIM_SIGNAL", std::to_string(SIGTERM)},
                           {"KILL_SHIM_REPEAT", "2"}});
    EXPECT_EQ(Run(env).exit_code, 128 + SIGTERM) << mode.name;
    bool kept_old = false;
    ExpectWholeAndCleanedUp(std::string(mode.name) + ", second SIGTERM", &kept_old);
    EXPECT_TRUE(kept_old) << mode.name;
    ResetTable();

    // 500 bytes of the table go out, then the next write raises SIGXFSZ.
    support::RunOptions options;
    options.working_dir = dir_;
    options.env = GameEnv();
    options.env.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
    options.env.emplace_back("LD_PRELOAD", KILL_SHIM);
    options.env.insert(options.env.end(), mode.env.begin(), mode.env.end());
    options.args = {"--fsize=500", "--core=0", dir_ + "/VORBLIX.EXE"};
    EXPECT_EQ(support::RunProgram(PRLIMIT, options).exit_code, 128 + SIGXFSZ) << mode.name;
    ExpectWholeAndCleanedUp(std::string(mode.name) + ", file size limit", &kept_old);
    EXPECT_TRUE(kept_old) << mode.name;
    ResetTable();
  }
}

// Starts program in dir, as user (0: as this process), its standard error
// into err.
pid_t StartGame(const std::string& program, const std::string& dir, const support::Environment& env,
                uid_t user = 0, const std::string& err = "/dev/null") {
  const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = support::Spawn({program}, support::MinimalEnvironment(dir, env),
                                   {.err = err_fd, .user = user, .dir = dir});
  close(err_fd);
  return pid;
}

TEST_F(SaveKill, AtRandomInstantsOfManyRunsTheTableIsOldOrNew) {
  using Clock = std::chrono::steady_clock;
  // How long a whole run takes here, now: the instants are spread over it.
  std::vector<Clock::duration> times;
  for (int i = 0; i < 5; ++i) {
    ResetTable();
    const Clock::time_point start = Clock::now();
    int status = 0;
    waitpid(StartGame(dir_ + "/VORBLIX.EXE", dir_, GameEnv()), &status, 0);
    times.push_back(Clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(ReadFile(table_), new_table_);
  }
  std::sort(times.begin(), times.end());
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(times[2]) * 6 / 5;

  std::mt19937 random(20240611);
  std::uniform_int_distribution<long> instant(0, span.count());
  int killed = 0, old_kept = 0, leftovers_seen = 0;
  std::set<std::string> strangers;  // names that no save of the game removes
  for (int run = 0; run < 300; ++run) {
    ResetTable();
    const pid_t pid = StartGame(dir_ + "/VORBLIX.EXE", dir_, GameEnv());
    std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++killed;
    const std::string table = ReadFile(table_);
    ASSERT_TRUE(table == old_table_ || table == new_table_)
        << "run " << run << ": a table of " << table.size() << " bytes";
    if (table == old_table_) ++old_kept;
    // A name left by a kill says whose it was; a later save removes it.
    for (const std::string& extra : Extras(dir_)) {
      if (extra.rfind(kLeftoverPrefix, 0) != 0) strangers.insert(extra);
      if (extra.find(std::to_string(pid) + "@") != std::string::npos) ++leftovers_seen;
    }
  }
  EXPECT_EQ(Run().exit_code, 0);
  std::cout << killed << " of 300 runs killed (spread over " << span.count() << " us), " << old_kept
            << " kept the old table, " << leftovers_seen << " left a name; " << Extras(dir_).size()
            << " other files after a whole run\n";
  EXPECT_TRUE(strangers.empty()) << strangers.size() << " files of other names, first "
                                 << *strangers.begin();
  EXPECT_EQ(Entries(dir_), kOnlyTheTable);
}

// Two games on one table, ending together: each save takes the table as the
// other left it, so both new entries stay, every time. The second game is
// the first with another name typed; both names have seven letters.
TEST_F(SaveKill, TwoGamesEndingTogetherKeepBothEntries) {
  std::string other_keys = GameKeys();
  const size_t typed = other_keys.find("type Ann Lee");
  ASSERT_NE(typed, std::string::npos);
  other_keys.replace(typed, 12, "type Bob Roe");
  WriteFile(side_ + "/other.keys", other_keys);
  // The scrambled name block is a fixed mask over the plain one: the first
  // game's entry at the top of new_table_ gives its first eight bytes.
  const std::string plain_first = std::string("\x07") + "Ann Lee";
  std::string mask(8, '\0');
  for (size_t p = 0; p < 8; ++p) mask[p] = static_cast<char>(new_table_[p] ^ plain_first[p]);
  const std::string score = new_table_.substr(81, 4);
  auto holds = [&](const std::string& table, const std::string& name) {
    const std::string plain = std::string(1, static_cast<char>(name.size())) + name;
    for (size_t at = 0; at + 85 <= table.size(); at += 85) {
      bool same = table.substr(at + 81, 4) == score;
      for (size_t p = 0; p < 8 && same; ++p) same = (table[at + p] ^ mask[p]) == plain[p];
      if (same) return true;
    }
    return false;
  };
  const support::Environment other_env = GameSettings(side_ + "/other.keys", side_ + "/snap-");
  int both_kept = 0;
  for (int pair = 0; pair < 20; ++pair) {
    ResetTable();
    const pid_t first = StartGame(dir_ + "/VORBLIX.EXE", dir_, GameEnv());
    const pid_t second = StartGame(dir_ + "/VORBLIX.EXE", dir_, other_env);
    EXPECT_EQ(support::WaitExit(first, 60000), 0) << "pair " << pair;
    EXPECT_EQ(support::WaitExit(second, 60000), 0) << "pair " << pair;
    const std::string table = ReadFile(table_);
    ASSERT_EQ(table.size(), 1020u) << "pair " << pair;
    const bool ann = holds(table, "Ann Lee"), bob = holds(table, "Bob Roe");
    EXPECT_TRUE(ann && bob) << "pair " << pair << ": Ann Lee " << ann << ", Bob Roe " << bob;
    both_kept += ann && bob;
    EXPECT_EQ(Entries(dir_), kOnlyTheTable) << "pair " << pair;
  }
  std::cout << both_kept << " of 20 pairs kept both entries\n";
}

// On a file system without locks a save goes on as it would alone.
TEST_F(SaveKill, WithoutLocksTheTableIsStillSaved) {
  const std::vector<std::string> calls = CallLog({});
  EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                         [](const std::string& call) { return call.rfind("flock ", 0) == 0; }),
            calls.end())
      << "the save takes a lock";
  ResetTable();
  EXPECT_EQ(Run({{"KILL_SHIM_NO_LOCKS", "1"}}).exit_code, 0);
  EXPECT_EQ(ReadFile(table_), new_table_);
  EXPECT_EQ(Entries(dir_), kOnlyTheTable);
}

// The system splits every write to a file and interrupts the next one
// (EINTR): the save still stores the whole table, beside the old one or, in
// a folder that takes no new file, in its place.
TEST_F(SaveKill, SplitAndInterruptedWritesStillStoreTheWholeTable) {
  const Mode in_place = {"in place", {{"KILL_SHIM_NO_NEW_FILES", "1"}}, false};
  for (const Mode& mode : {kModes[0], kModes[1], in_place}) {
    for (const char* split : {"1", "300", "510", "1019"}) {
      const std::string what = std::string(mode.name) + ", writes of at most " + split;
      ResetTable();
      auto env = mode.env;
      env.emplace_back("KILL_SHIM_SPLIT", split);
      EXPECT_EQ(Run(env).exit_code, 0) << what;
      EXPECT_EQ(ReadFile(table_), new_table_) << what;
      EXPECT_EQ(Entries(dir_), kOnlyTheTable) << what;
    }
  }
}

// Makes `subs` in `dir` (a folder under /tmp itself, which the player can
// pass through): "/shared" open to everyone (mode 1777), "/home" the
// player's. False when the home cannot be given to the player.
bool MakeSharedFolders(const std::string& dir, std::initializer_list<const char*> subs,
                       uid_t player) {
  chmod(dir.c_str(), 0755);
  for (const char* sub : subs) fs::create_directory(dir + sub);
  chmod((dir + "/shared").c_str(), 01777);
  return chown((dir + "/home").c_str(), player, player) == 0;
}

// The game in a shared folder (mode 1777) in which someone else has put a
// link to a file of the player's in the table's place: the file is left
// alone, and the game ends saying that the table was not saved (exit code
// 1). A link of the player's own is written through.
TEST(SharedFolder, SomeoneElsesLinkInTheTablesPlaceIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "playing as another user needs root";
  constexpr uid_t kPlayer = 65534, kOther = 4242;
  // Under /tmp itself, which the player can pass through.
  const support::TempFolder folder("shared", "/tmp");
  const std::string& dir = folder.dir;
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakeSharedFolders(dir, {"/shared", "/home"}, kPlayer));
  const std::string game = dir + "/shared/vorblix";
  support::CopyProgram(VORBLIX, game);
  WriteFile(dir + "/game.keys", GameKeys());
  chmod((dir + "/game.keys").c_str(), 0644);
  const std::string notes = dir + "/home/notes";
  WriteFile(notes, "my notes\n");
  ASSERT_EQ(chown(notes.c_str(), kPlayer, kPlayer), 0);
  const std::string link = dir + "/shared/VORBLIX.HIS";
  fs::create_symlink(notes, link);
  const support::Environment env = support::Merged(
      GameSettings(dir + "/game.keys", dir + "/home/snap-"), {{"HOME", dir + "/home"}});

  struct Case {
    const char* whose;
    uid_t link_owner;
    bool written;
  };
  for (const Case& c :
       {Case{"someone else's link", kOther, false}, Case{"the player's own link", kPlayer, true}}) {
    WriteFile(notes, "my notes\n");
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    int status = 0;
    const std::string err = dir + "/err.txt";
    waitpid(StartGame(game, dir + "/shared", env, kPlayer, err), &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.written ? 0 : 1)) << c.whose;
    EXPECT_EQ(ReadFile(err), c.written ? ""
                                       : "vorblix: the high scores were not saved in \"" + link +
                                             "\": a link of another user's\n")
        << c.whose;
    EXPECT_EQ(ReadFile(notes).size(), c.written ? 1020u : 9u) << c.whose;
    EXPECT_EQ(fs::read_symlink(link), notes) << c.whose;
    EXPECT_EQ(Entries(dir + "/shared"), (std::set<std::string>{"VORBLIX.HIS", "vorblix"}))
        << c.whose;
  }
}

// The same shared folder as the snapshots' prefix: someone else's link at a
// snapshot's name (the picture, or the state beside it) is not written
// through; the picture's refusal ends the run with one line, the state's
// loses only the state. The player's own link is written through.
TEST(SharedFolder, SomeoneElsesLinkAtASnapshotsNameIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "playing as another user needs root";
  constexpr uid_t kPlayer = 65534, kOther = 4242;
  const support::TempFolder folder("shared", "/tmp");
  const std::string& dir = folder.dir;
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(MakeSharedFolders(dir, {"/bin", "/shared", "/home"}, kPlayer));
  support::CopyProgram(VORBLIX, dir + "/bin/vorblix");
  // The run ends where its script does (exit code 124), after the snapshot.
  WriteFile(dir + "/board.keys", "@20 snap board\n");
  chmod((dir + "/board.keys").c_str(), 0644);
  const std::string notes = dir + "/home/notes";
  const support::Environment env = GameSettings(dir + "/board.keys", dir + "/shared/snap-");

  constexpr char kExhausted[] = "headless: key script exhausted\n";
  struct Case {
    const char* what;
    const char* link;  // in the shared folder
    uid_t owner;
    int exit_code;
    const char* said;  // on standard error
    bool written;
  };
  const Case cases[] = {
      {"someone else's link at the picture", "snap-board.png", kOther, 125,
       "pc: cannot write snapshot \"/shared/snap-board.png\": a link of another user's\n", false},
      {"someone else's link at the state", "snap-board.state.json", kOther, 124, kExhausted, false},
      {"the player's own link at the picture", "snap-board.png", kPlayer, 124, kExhausted, true},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(dir + "/shared")) fs::remove(entry.path());
    WriteFile(notes, "my notes\n");
    ASSERT_EQ(chown(notes.c_str(), kPlayer, kPlayer), 0);
    const std::string link = dir + "/shared/" + c.link;
    fs::create_symlink(notes, link);
    ASSERT_EQ(lchown(link.c_str(), c.owner, c.owner), 0);
    const std::string err = dir + "/err.txt";
    int status = 0;
    waitpid(StartGame(dir + "/bin/vorblix", dir + "/shared", env, kPlayer, err), &status, 0);
    EXPECT_EQ(support::ExitCode(status), c.exit_code) << c.what;
    std::string said = ReadFile(err);
    const size_t at = said.find(dir);
    if (at != std::string::npos) said.erase(at, dir.size());
    EXPECT_EQ(said, c.said) << c.what;
    EXPECT_EQ(ReadFile(notes) == "my notes\n", !c.written) << c.what;
    EXPECT_TRUE(fs::is_symlink(link)) << c.what << ": the link stays";
  }
}

}  // namespace
