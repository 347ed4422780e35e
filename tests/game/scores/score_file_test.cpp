// SPDX-License-Identifier: MIT
// The high-score file: its name beside the program, the 1,020-byte format,
// and what loading and saving do with missing, short, long, garbled,
// read-only and unwritable files.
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
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/support/files.h"

namespace vorblix::scores {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using support::ReadBytes;
using support::WriteBytes;

// The one place the size is written out: twelve entries of 85 bytes, the
// file the original program reads and writes.
static_assert(kFileBytes == 1020);

// The mask sequence is this program's own choice; scrambling a block of
// zeros shows it, and the fixtures below are composed from it by hand.
Bytes Mask() {
  uint8_t block[NameLength + 1] = {};
  ScrambleName(block);
  return Bytes(block, block + sizeof block);
}

// One 85-byte entry: length byte, characters, filler, scrambled; then the
// score, least significant byte first.
Bytes Entry(const std::string& name, int32_t score, uint8_t length_byte, uint8_t filler = 0) {
  const Bytes mask = Mask();
  Bytes entry(kEntryBytes, 0);
  entry[0] = length_byte;
  for (int p = 1; p <= NameLength; ++p) {
    entry[p] = p <= static_cast<int>(name.size()) ? static_cast<uint8_t>(name[p - 1]) : filler;
  }
  for (int p = 0; p <= NameLength; ++p) entry[p] ^= mask[p];
  const uint32_t u = static_cast<uint32_t>(score);
  for (int k = 0; k < 4; ++k) entry[81 + k] = static_cast<uint8_t>(u >> (8 * k));
  return entry;
}
Bytes Entry(const std::string& name, int32_t score) {
  return Entry(name, score, static_cast<uint8_t>(name.size()));
}

Bytes TableFile(const std::vector<Bytes>& entries) {
  Bytes file;
  for (const Bytes& e : entries) file.insert(file.end(), e.begin(), e.end());
  return file;
}

void SetEntry(int i, const std::string& name, int32_t score) {
  std::memset(HighNames[i], 0, sizeof HighNames[i]);
  HighNames[i][0] = static_cast<uint8_t>(name.size());
  std::memcpy(&HighNames[i][1], name.data(), name.size());
  HighScores[i] = score;
}

void ExpectDefaultEntry(int i) {
  EXPECT_EQ(HighName(i), "Empty") << "entry " << i;
  EXPECT_EQ(HighScores[i], 0) << "entry " << i;
}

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

class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // As root the permission cases run as nobody, who must reach the folder.
    dir_ = support::MakeTempDir("scores", geteuid() == 0 ? "/tmp" : support::TempBase());
    ASSERT_FALSE(dir_.empty());
    chmod(dir_.c_str(), 0777);  // reachable for the unprivileged child too
    file_ = dir_ + "/VORBLIX.HIS";
    core::ScoreFileName = file_;
    ResetHighScores();
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0777);
    fs::remove_all(dir_);
  }
  std::set<std::string> FilesInFolder() const { return support::Entries(dir_); }
  void FillSampleTable() {
    const std::string names[HighScoreCount] = {
        "ANN LEE", "", std::string(80, 'W'), "O'NEIL, J.", "X", "[9;9]", "A-B/C", "Z", "Y", "V",
        "U",       "T"};
    const int32_t scores[HighScoreCount] = {INT32_MAX, 123456, 70000, 4321, 256,    255,
                                            1,         0,      -1,    -2,   -65536, INT32_MIN};
    for (int i = 0; i < HighScoreCount; ++i) SetEntry(i, names[i], scores[i]);
  }

  std::string dir_;
  std::string file_;
};

TEST_F(ScoreFile, SavedTableLoadsBackWithSignedScoresInTheClear) {
  FillSampleTable();
  uint8_t names[HighScoreCount][NameLength + 1];
  int32_t scores[HighScoreCount];
  std::memcpy(names, HighNames, sizeof names);
  std::memcpy(scores, HighScores, sizeof scores);

  ASSERT_TRUE(SaveHighScores());
  const Bytes file = ReadBytes(file_);
  ASSERT_EQ(file.size(), size_t{kFileBytes});
  EXPECT_EQ(FilesInFolder(), std::set<std::string>{"VORBLIX.HIS"});
  // Entry 9 holds -2: four bytes, two's complement, least significant first.
  EXPECT_EQ(Bytes(file.begin() + 9 * 85 + 81, file.begin() + 10 * 85),
            (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(file.begin() + 81, file.begin() + 85), (Bytes{0xFF, 0xFF, 0xFF, 0x7F}));

  ResetHighScores();
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(std::memcmp(names, HighNames, sizeof names), 0);
  EXPECT_EQ(std::memcmp(scores, HighScores, sizeof scores), 0);
  EXPECT_EQ(HighName(0), "ANN LEE");
  EXPECT_EQ(HighName(1), "");
  EXPECT_EQ(HighScores[11], INT32_MIN);
}

TEST_F(ScoreFile, TwoSavesDifferOnlyInTheFillerAndLoadAlike) {
  FillSampleTable();
  core::RandomSeed = 1;
  ASSERT_TRUE(SaveHighScores());
  const Bytes first = ReadBytes(file_);
  core::RandomSeed = 99999;
  ASSERT_TRUE(SaveHighScores());
  const Bytes second = ReadBytes(file_);
  ASSERT_EQ(first.size(), size_t{kFileBytes});
  ASSERT_EQ(second.size(), size_t{kFileBytes});
  EXPECT_NE(first, second);

  const Bytes mask = Mask();
  for (int i = 0; i < HighScoreCount; ++i) {
    const int length = HighNames[i][0];
    for (int p = 0; p < kEntryBytes; ++p) {
      const size_t at = static_cast<size_t>(i * kEntryBytes + p);
      const bool filler = p > length && p <= NameLength;
      if (filler) {
        // A filler byte at position j holds a number from 0 to 80 - j.
        EXPECT_LE(second[at] ^ mask[p], 80 - p) << "entry " << i << " byte " << p;
      } else {
        EXPECT_EQ(first[at], second[at]) << "entry " << i << " byte " << p;
      }
    }
  }

  uint8_t names[HighScoreCount][NameLength + 1];
  WriteBytes(file_, first);
  ASSERT_TRUE(LoadHighScores());
  std::memcpy(names, HighNames, sizeof names);
  WriteBytes(file_, second);
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(std::memcmp(names, HighNames, sizeof names), 0);
}

TEST_F(ScoreFile, FillerDrawsFromTheGamesGeneratorOnlyForShortNames) {
  for (int i = 0; i < HighScoreCount; ++i) SetEntry(i, std::string(80, 'M'), 5);
  core::RandomSeed = 12345;
  ASSERT_TRUE(SaveHighScores());
  EXPECT_EQ(core::RandomSeed, 12345u);

  // Two short names: the filler of entry 4 (after "AB") is drawn first, byte
  // 3 to byte 80, then that of entry 9 (empty), byte 1 to byte 80; byte j
  // is RandomBelow(81 - j) of the game's generator.
  SetEntry(4, "AB", 5);
  SetEntry(9, "", 5);
  uint32_t seed = 12345;
  auto random_below = [&seed](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint8_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  Bytes expected;
  for (int j = 3; j <= 80; ++j) expected.push_back(random_below(81 - j));
  for (int j = 1; j <= 80; ++j) expected.push_back(random_below(81 - j));

  ASSERT_TRUE(SaveHighScores());
  EXPECT_EQ(core::RandomSeed, seed);
  const Bytes file = ReadBytes(file_);
  const Bytes mask = Mask();
  Bytes filler;
  for (int p = 3; p <= 80; ++p) filler.push_back(file[4 * 85 + p] ^ mask[p]);
  for (int p = 1; p <= 80; ++p) filler.push_back(file[9 * 85 + p] ^ mask[p]);
  EXPECT_EQ(filler, expected);
}

TEST_F(ScoreFile, MissingFileGivesTheDefaultTableAndIsCreatedOnSave) {
  InsertHighScore("LEFT OVER", 77);
  EXPECT_FALSE(LoadHighScores());
  for (int i = 0; i < HighScoreCount; ++i) ExpectDefaultEntry(i);
  ASSERT_TRUE(SaveHighScores());
  EXPECT_EQ(ReadBytes(file_).size(), size_t{kFileBytes});
  ASSERT_TRUE(LoadHighScores());
  for (int i = 0; i < HighScoreCount; ++i) ExpectDefaultEntry(i);
}

TEST_F(ScoreFile, ShortFileFillsOnlyTheEntriesItHoldsWhole) {
  Bytes file = TableFile({Entry("FIRST", 900), Entry("SECOND", 800)});
  file.resize(85 + 84);  // the second entry lacks its last score byte
  WriteBytes(file_, file);
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(HighName(0), "FIRST");
  EXPECT_EQ(HighScores[0], 900);
  for (int i = 1; i < HighScoreCount; ++i) ExpectDefaultEntry(i);

  WriteBytes(file_, {});
  ASSERT_TRUE(LoadHighScores());
  for (int i = 0; i < HighScoreCount; ++i) ExpectDefaultEntry(i);
}

TEST_F(ScoreFile, LongFileIsReadToByte1020AndSavedAt1020) {
  std::vector<Bytes> entries;
  for (int i = 0; i < HighScoreCount + 1; ++i)
    entries.push_back(Entry("N" + std::to_string(i), 50 - i));
  Bytes file = TableFile(entries);
  file.insert(file.end(), 300, 0xAA);
  WriteBytes(file_, file);
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(HighName(11), "N11");
  EXPECT_EQ(HighScores[11], 39);
  ASSERT_TRUE(SaveHighScores());
  EXPECT_EQ(ReadBytes(file_).size(), size_t{kFileBytes});
}

TEST_F(ScoreFile, GarbledFileLoadsWithEveryNameCutTo80) {
  Bytes file(kFileBytes);
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 37 + 11);
  WriteBytes(file_, file);
  ASSERT_TRUE(LoadHighScores());
  for (int i = 0; i < HighScoreCount; ++i) {
    EXPECT_LE(HighNames[i][0], 80) << "entry " << i;
    const size_t at = static_cast<size_t>(i * 85 + 81);
    const uint32_t raw = file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                         static_cast<uint32_t>(file[at + 3]) << 24;
    EXPECT_EQ(HighScores[i], static_cast<int32_t>(raw)) << "entry " << i;
  }
}

TEST_F(ScoreFile, LengthByteAbove80KeepsTheFirst80Characters) {
  const std::string q(80, 'Q');
  WriteBytes(file_, TableFile({Entry(q, 10, 81), Entry(q, 9, 200), Entry(q, 8, 255),
                               Entry("FIVE", 7, 4, 0x41)}));
  ASSERT_TRUE(LoadHighScores());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HighName(i), q) << "entry " << i;
  EXPECT_EQ(HighName(3), "FIVE");
  EXPECT_EQ(HighNames[3][5], 0);  // the filler after the name is not kept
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
  fs::create_directory(dir_ + "/FOLDER.HIS");
  fs::create_symlink("/dev/null", dir_ + "/DEVICE.HIS");
  for (const std::string& name : {dir_ + "/missing/VORBLIX.HIS", dir_ + "/PIPE.HIS",
                                  dir_ + "/FOLDER.HIS", dir_ + "/DEVICE.HIS", std::string()}) {
    core::ScoreFileName = name;
    InsertHighScore("GONE", 10);
    EXPECT_FALSE(LoadHighScores()) << name;
    ExpectDefaultEntry(0);
    EXPECT_FALSE(SaveHighScores()) << name;
  }
  EXPECT_EQ(FilesInFolder(), (std::set<std::string>{"DEVICE.HIS", "FOLDER.HIS", "PIPE.HIS"}));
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
  char host[65] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = ".VORBLIX.HIS.save-" + std::to_string(gone) + "@" + host;
  const std::string alive = ".VORBLIX.HIS.save-" + std::to_string(getppid()) + "@" + host;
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
      {".OTHER.HIS.save-1@" + std::string(host), 120, false, false},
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

TEST(ScoreFileName, ExtensionReplacedByHisAndFileNameUpperCased) {
  struct Case {
    const char* program;
    const char* file;
  };
  const Case cases[] = {
      {"C:\\GAMES\\VORBLIX.EXE", "C:\\GAMES\\VORBLIX.HIS"},
      {"C:\\GAMES\\vorblix.exe", "C:\\GAMES\\VORBLIX.HIS"},
      // Here a backslash is part of a name, not a separator: this is one
      // file name, and its last full stop starts the extension.
      {"C:\\V1.0\\GAME", "C:\\V1.HIS"},
      {"C:\\V1.0\\GAME.EXE", "C:\\V1.0\\GAME.HIS"},
      {"/home/ann/games/vorblix.exe", "/home/ann/games/VORBLIX.HIS"},
      {"/home/ann/Games.Old/blocks.bin", "/home/ann/Games.Old/BLOCKS.HIS"},
      // A full stop in a folder's name is not the program's extension.
      {"/opt/v1.0/vorblix", "VORBLIX.HIS"},
      {"/srv/arcade.d/vorblix", "VORBLIX.HIS"},
      {"/home/ann/.local/bin/vorblix", "VORBLIX.HIS"},
      {"/home/ann/.local/bin/vorblix.x", "/home/ann/.local/bin/VORBLIX.HIS"},
      {"/usr/games/vorblix", "VORBLIX.HIS"},
      {"vorblix", "VORBLIX.HIS"},
      {"", "VORBLIX.HIS"},
      {"game.", "GAME.HIS"},
      {"a.b.c", "A.B.HIS"},
      {"/x/.hidden", "/x/.HIS"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScoreFileNameFor(c.program), c.file) << c.program;
}

}  // namespace
}  // namespace vorblix::scores

namespace vorblix::scores {
namespace {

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
