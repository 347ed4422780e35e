// SPDX-License-Identifier: MIT
// The high-score file on every system: its name beside the program and its
// place, the 1,020-byte format, and what loading and saving do with
// missing, short, long, garbled and unusable files. What only a POSIX
// system can be asked (other users, FIFOs, links, limits): the _posix_ file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/core/main_program.h"
#include "game/core/random.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "pc/platform.h"
#include "tests/game/scores/score_fixture.h"
#include "tests/support/files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vorblix::scores {
namespace {

namespace fs = std::filesystem;
using support::ReadBytes;
using support::WriteBytes;

#ifdef _WIN32
constexpr bool kWindows = true;
constexpr char kDevice[] = "NUL";
bool PermissionsBindThisProcess() {
  return true;
}
#else
constexpr bool kWindows = false;
constexpr char kDevice[] = "/dev/null";
bool PermissionsBindThisProcess() {
  return geteuid() != 0;
}
#endif

// No write permission for anyone: on Windows the read-only attribute.
void MakeReadOnly(const std::string& path) {
  fs::permissions(fs::u8path(path),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  fs::perm_options::replace);
}

// The one place the size is written out: twelve entries of 85 bytes, the
// file the original program reads and writes.
static_assert(kFileBytes == 1020);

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

// The rule is the same on both systems; only what separates folders differs.
TEST(ScoreFileName, ExtensionReplacedByHisAndFileNameUpperCased) {
  struct Case {
    const char* program;
    const char* posix;    // "/" alone separates
    const char* windows;  // "\\" separates too
  };
  const Case cases[] = {
      {"C:\\GAMES\\VORBLIX.EXE", "C:\\GAMES\\VORBLIX.HIS", "C:\\GAMES\\VORBLIX.HIS"},
      {"C:\\GAMES\\vorblix.exe", "C:\\GAMES\\VORBLIX.HIS", "C:\\GAMES\\VORBLIX.HIS"},
      // On a POSIX system a backslash is part of a name, not a separator:
      // this is one file name, and its last full stop starts the extension.
      {"C:\\V1.0\\GAME", "C:\\V1.HIS", "VORBLIX.HIS"},
      {"C:\\V1.0\\GAME.EXE", "C:\\V1.0\\GAME.HIS", "C:\\V1.0\\GAME.HIS"},
      {"C:\\games\\blocks.exe", "C:\\GAMES\\BLOCKS.HIS", "C:\\games\\BLOCKS.HIS"},
      {"C:/Games.Old\\blocks.exe", "C:/GAMES.OLD\\BLOCKS.HIS", "C:/Games.Old\\BLOCKS.HIS"},
      {"\\\\server\\share\\vorblix.exe", "\\\\SERVER\\SHARE\\VORBLIX.HIS",
       "\\\\server\\share\\VORBLIX.HIS"},
      {"/home/ann/games/vorblix.exe", "/home/ann/games/VORBLIX.HIS", "/home/ann/games/VORBLIX.HIS"},
      {"/home/ann/Games.Old/blocks.bin", "/home/ann/Games.Old/BLOCKS.HIS",
       "/home/ann/Games.Old/BLOCKS.HIS"},
      // A full stop in a folder's name is not the program's extension.
      {"/opt/v1.0/vorblix", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"/srv/arcade.d/vorblix", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"/home/ann/.local/bin/vorblix", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"/home/ann/.local/bin/vorblix.x", "/home/ann/.local/bin/VORBLIX.HIS",
       "/home/ann/.local/bin/VORBLIX.HIS"},
      {"/usr/games/vorblix", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"vorblix", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"", "VORBLIX.HIS", "VORBLIX.HIS"},
      {"game.", "GAME.HIS", "GAME.HIS"},
      {"a.b.c", "A.B.HIS", "A.B.HIS"},
      {"/x/.hidden", "/x/.HIS", "/x/.HIS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScoreFileNameFor(c.program), kWindows ? c.windows : c.posix) << c.program;
  }
}

// The table beside the program, under the program's own separator; in the
// data folder where a table there may not be written (on Windows its
// read-only attribute, which binds every user).
TEST_F(ScoreFile, PlaceIsBesideTheProgramUnlessItsTableThereIsReadOnly) {
  const std::string data = pc::detail::InFolder(dir_, "vorblix");
  const std::string beside = pc::detail::InFolder(dir_, "VORBLIX.HIS");
  const ScorePlace named = ChooseScorePlace(pc::detail::InFolder(dir_, "VORBLIX.EXE"), data);
  EXPECT_EQ(named.path, beside);
  EXPECT_EQ(named.earlier, "");
  EXPECT_FALSE(named.in_data_folder);
  const ScorePlace plain = ChooseScorePlace(pc::detail::InFolder(dir_, "vorblix"), data);
  EXPECT_EQ(plain.path, beside);
  EXPECT_EQ(plain.earlier, "VORBLIX.HIS");  // where earlier versions kept it
  // Root passes a POSIX file's permissions: score_file_posix_test asks
  // that as nobody.
  if (PermissionsBindThisProcess()) {
    WriteBytes(beside, TableFile({Entry("KEPT", 1)}));
    MakeReadOnly(beside);
    const ScorePlace installed = ChooseScorePlace(pc::detail::InFolder(dir_, "VORBLIX.EXE"), data);
    EXPECT_EQ(installed.path, pc::detail::InFolder(data, "VORBLIX.HIS"));
    EXPECT_TRUE(installed.in_data_folder);
    // Without a data folder the table stays beside the program all the same.
    EXPECT_EQ(ChooseScorePlace(pc::detail::InFolder(dir_, "VORBLIX.EXE"), "").path, beside);
    fs::permissions(fs::u8path(beside), fs::perms::owner_write, fs::perm_options::add);
  }
}

// Nothing but a regular file is read or written as the table, and the
// fallback is the default table (FIFOs and links: score_file_posix_test).
TEST_F(ScoreFile, BadPathsFallBackSilently) {
  fs::create_directory(dir_ + "/FOLDER.HIS");
  for (const std::string& name :
       {dir_ + "/missing/VORBLIX.HIS", dir_ + "/FOLDER.HIS", std::string(kDevice), std::string()}) {
    core::ScoreFileName = name;
    InsertHighScore("GONE", 10);
    EXPECT_FALSE(LoadHighScores()) << name;
    ExpectDefaultEntry(0);
    EXPECT_FALSE(SaveHighScores()) << name;
  }
  EXPECT_EQ(FilesInFolder(), std::set<std::string>{"FOLDER.HIS"});
}

}  // namespace
}  // namespace vorblix::scores
