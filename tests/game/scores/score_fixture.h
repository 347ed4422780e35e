// SPDX-License-Identifier: MIT
// What the score file's tests share: table files composed by hand from the
// name mask, entries set in memory, and a fresh folder of the test's own
// in which the table stands as VORBLIX.HIS.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vorblix::scores {

using Bytes = std::vector<uint8_t>;

// The mask every name block is scrambled with: a block of zeros scrambled.
Bytes Mask();

// One 85-byte entry: length byte, characters, filler, scrambled; then the
// score, least significant byte first.
Bytes Entry(const std::string& name, int32_t score, uint8_t length_byte, uint8_t filler = 0);
Bytes Entry(const std::string& name, int32_t score);

// The entries one after another, as a file holds them.
Bytes TableFile(const std::vector<Bytes>& entries);

// Entry i of the table in memory.
void SetEntry(int i, const std::string& name, int32_t score);
void ExpectDefaultEntry(int i);

class ScoreFile : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::set<std::string> FilesInFolder() const;
  void FillSampleTable();

  std::string dir_;
  std::string file_;
};

}  // namespace vorblix::scores
