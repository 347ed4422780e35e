// SPDX-License-Identifier: MIT
#include "tests/game/scores/score_fixture.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <climits>
#include <cstring>
#include <filesystem>

#include "game/core/main_program.h"
#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/support/files.h"

namespace vorblix::scores {

// Builds score-table data by hand so tests can compare it with what the game reads and writes. An
// entry is composed in clear, its name block is XORed with the mask, and entries are then joined
// into a file image. The fixture points the global score file name at a fresh folder and resets
// the global table before each test, so no test sees another's entries.
Bytes Mask() {
  uint8_t block[NameLength + 1] = {};
  ScrambleName(block);
  return Bytes(block, block + sizeof block);
}

Bytes Entry(const std::string& name, int32_t score, uint8_t length_byte, uint8_t filler) {
  const Bytes mask = Mask();
  Bytes entry(kEntryBytes, 0);
  entry[0] = length_byte;
  // The length byte is independent of the characters, so an entry can claim more or fewer than it
  // holds.
  for (int p = 1; p <= NameLength; ++p) {
    entry[p] = p <= static_cast<int>(name.size()) ? static_cast<uint8_t>(name[p - 1]) : filler;
  }
  for (int p = 0; p <= NameLength; ++p) entry[p] ^= mask[p];
  // Unsigned, so negative scores shift as plain bits: -2 is stored as FE FF FF FF, 70000 as 70 11
  // 01 00.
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

// The name must fit after the length byte, since nothing cuts it here.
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

void ScoreFile::SetUp() {
#ifdef _WIN32
  dir_ = support::MakeTempDir("scores");
#else
  // As root the permission cases run as nobody, who must reach the folder.
  dir_ = support::MakeTempDir("scores", geteuid() == 0 ? "/tmp" : support::TempBase());
#endif
  ASSERT_FALSE(dir_.empty());
  chmod(dir_.c_str(), 0777);  // reachable for the unprivileged child too
  file_ = dir_ + "/VORBLIX.HIS";
  core::ScoreFileName = file_;
  ResetHighScores();
}

void ScoreFile::TearDown() {
  // A test may have made the folder read-only, which would keep its files from being deleted.
  chmod(dir_.c_str(), 0777);
  std::filesystem::remove_all(dir_);
}

std::set<std::string> ScoreFile::FilesInFolder() const {
  return support::Entries(dir_);
}

void ScoreFile::FillSampleTable() {
  const std::string names[HighScoreCount] = {
      "ANN LEE", "", std::string(80, 'W'), "O'NEIL, J.", "X", "[9;9]", "A-B/C", "Z", "Y", "V",
      "U",       "T"};
  // Strictly descending, with both int32 limits, and 256 next to 255 to show a swapped byte order.
  const int32_t scores[HighScoreCount] = {INT32_MAX, 123456, 70000, 4321, 256,    255,
                                          1,         0,      -1,    -2,   -65536, INT32_MIN};
  for (int i = 0; i < HighScoreCount; ++i) SetEntry(i, names[i], scores[i]);
}

}  // namespace vorblix::scores
