// SPDX-License-Identifier: MIT
// The table's file as each system keeps it (game/scores/table_file.h), the
// same tests on Linux and, cross-built, on Windows under Wine: a save whole
// or not at all with nothing left beside it, the data folder made, names
// outside ASCII, and nothing but a file on a disk read as a table.
#include "game/scores/table_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

using vorblix::scores::kFileBytes;
namespace fs = std::filesystem;

std::vector<uint8_t> Table(uint8_t seed) {
  std::vector<uint8_t> bytes(kFileBytes);
  // CR LF and Ctrl+Z among the bytes: a text mode anywhere would change them.
  for (int i = 0; i < kFileBytes; ++i)
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i * 7);
  bytes[10] = '\r';
  bytes[11] = '\n';
  bytes[12] = 0x1A;
  return bytes;
}

std::vector<uint8_t> Read(const std::string& path, bool* ok) {
  std::vector<uint8_t> bytes(kFileBytes);
  size_t got = 0;
  *ok = vorblix::scores::ReadTableFile(path, false, bytes.data(), &got);
  bytes.resize(got);
  return bytes;
}

class TableFile : public ::testing::Test {
 protected:
  support::TempFolder folder{"table"};
};

TEST_F(TableFile, ASaveReplacesTheWholeFileAndLeavesNothingBeside) {
  const std::string path = folder.dir + "/VORBLIX.HIS";
  ASSERT_TRUE(vorblix::scores::TableFileMissing(path));
  std::string why;
  // A new table, then one over a longer file of other bytes.
  for (const size_t before : {size_t{0}, size_t{3000}}) {
    if (before > 0) support::WriteFile(path, std::string(before, 'x'));
    const std::vector<uint8_t> table = Table(static_cast<uint8_t>(before));
    ASSERT_TRUE(vorblix::scores::WriteTableFile(path, false, table.data(), &why)) << why;
    bool ok = false;
    EXPECT_EQ(Read(path, &ok), table);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fs::file_size(path), static_cast<uintmax_t>(kFileBytes));
    EXPECT_EQ(support::Entries(folder.dir), std::set<std::string>{"VORBLIX.HIS"});
    EXPECT_FALSE(vorblix::scores::TableFileMissing(path));
  }
}

TEST_F(TableFile, TheDataFolderIsMadeOnlyWhenAsked) {
  // A name outside ASCII on the way, as a player's profile folder may have.
  const std::string data = folder.dir + "/J\xC3\xBCrgen/vorblix";
  const std::string path = data + "/VORBLIX.HIS";
  const std::vector<uint8_t> table = Table(3);
  std::string why;
  EXPECT_FALSE(vorblix::scores::WriteTableFile(path, false, table.data(), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(support::Entries(folder.dir), std::set<std::string>{});
  why.clear();
  ASSERT_TRUE(vorblix::scores::WriteTableFile(path, true, table.data(), &why)) << why;
  bool ok = false;
  EXPECT_EQ(Read(path, &ok), table);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(fs::is_regular_file(fs::u8path(path)));
  EXPECT_EQ(vorblix::scores::FolderOf(path), data);
}

TEST_F(TableFile, OnlyAFileOnADiskIsReadAsATable) {
  bool ok = true;
  support::WriteFile(folder.dir + "/SHORT.HIS", "abc");
  EXPECT_EQ(Read(folder.dir + "/SHORT.HIS", &ok), (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(ok);
  // Missing, a folder, a device: refused without waiting.
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  for (const std::string& path : {folder.dir + "/NONE.HIS", folder.dir, device}) {
    Read(path, &ok);
    EXPECT_FALSE(ok) << path;
  }
  EXPECT_FALSE(vorblix::scores::TableFileMissing(folder.dir));
}

TEST_F(TableFile, APlayersFolderMayTakeATable) {
  EXPECT_TRUE(vorblix::scores::MayWriteBeside(folder.dir, folder.dir + "/VORBLIX.HIS"));
  EXPECT_EQ(support::Entries(folder.dir), std::set<std::string>{});  // the probe is gone
  EXPECT_FALSE(
      vorblix::scores::MayWriteBeside(folder.dir + "/missing", folder.dir + "/missing/V.HIS"));
}

}  // namespace
