// SPDX-License-Identifier: MIT
// Snapshots: the picture as an 8-bit indexed PNG read back (the display
// bytes unchanged as indices, the palette widened from six bits),
// and the text screen's lines, attributes and cursor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/power.h"
#include "pc/retrace.h"
#include "pc/snapshot.h"
#include "pc/start.h"
#include "pc/text_screen.h"
#include "pc/vesa.h"
#include "pc/video.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/png_image.h"

namespace {

// Snapshots go under the temporary folder plus shot-, to which WriteSnapshot adds the name and the
// extension. SetUp reloads after setting the variable, so that the new prefix is in force before a
// test takes its snapshot.
class Snapshot : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = pc_test::TempDir();
    pc_test::SetEnv("PCHOST_SNAPSHOT", dir_ + "shot-");
    pc_test::ReloadSettings();
    pc_test::FreshMachine();
    hooked_.clear();
    // The hook gets the path without its extension. The lambda captures nothing, which works
    // because hooked_ is static; being static, it is also shared by the tests and has to be
    // cleared first.
    pc::SetSnapshotHook([](const std::string& stem) { hooked_.push_back(stem); });
  }
  // The hook and the prefix outlive the fixture object, so both are taken back before another test
  // runs in this process.
  void TearDown() override {
    pc::SetSnapshotHook(nullptr);
    pc_test::SetEnv("PCHOST_SNAPSHOT", "");
    pc_test::ReloadSettings();
  }
  std::string dir_;
  static std::vector<std::string> hooked_;
};

std::vector<std::string> Snapshot::hooked_;

TEST_F(Snapshot, VgaPictureKeepsIndicesAndWidensThePalette) {
  pc::SetVideoMode(pc::kVgaMode);
  // The marks sit at both ends of row 0, at the start of row 1 and on the last visible byte, 199 x
  // 320 + 319 = 63999, so a wrong row length or a lost edge shows.
  uint8_t* frame = pc::VideoMemory();
  frame[0] = 1;
  frame[319] = 200;
  frame[320] = 255;
  frame[199 * 320 + 319] = 63;
  frame[64000] = 9;  // hidden: not in the picture
  pc::SetPaletteEntry(1, 63, 0, 1);
  // 32 x 255 / 63 is 129.52 and has to become 130; 31 gives 125.48 and has to stay 125. Together
  // they tell rounding to nearest from rounding down or up.
  pc::SetPaletteEntry(200, 32, 31, 21);
  pc::SetPaletteEntry(255, 62, 2, 42);
  pc::detail::WriteSnapshot("vga");

  support::IndexedImage png;
  ASSERT_TRUE(support::ReadIndexedPng(dir_ + "shot-vga.png", &png)) << "8-bit, indexed";
  EXPECT_EQ(png.width, 320);
  EXPECT_EQ(png.height, 200);
  ASSERT_EQ(png.palette_entries, 256);
  EXPECT_EQ(png.pixels[0], 1);
  EXPECT_EQ(png.pixels[1], 0);
  EXPECT_EQ(png.pixels[319], 200);
  EXPECT_EQ(png.pixels[320], 255);
  EXPECT_EQ(png.pixels[199 * 320 + 319], 63);
  // v x 255 / 63 rounded to nearest.
  const std::vector<uint8_t> expected_1 = {255, 0, 4};
  const std::vector<uint8_t> expected_200 = {130, 125, 85};
  const std::vector<uint8_t> expected_255 = {251, 8, 170};
  // The palette holds three bytes an entry: entry 1 starts at 3, entry 200 at 600 and entry 255 at
  // 765.
  EXPECT_EQ(std::vector<uint8_t>(png.palette.begin() + 3, png.palette.begin() + 6), expected_1);
  EXPECT_EQ(std::vector<uint8_t>(png.palette.begin() + 600, png.palette.begin() + 603),
            expected_200);
  EXPECT_EQ(std::vector<uint8_t>(png.palette.begin() + 765, png.palette.end()), expected_255);
  // Entry 7 keeps the default palette's 42 -> 170.
  EXPECT_EQ(png.palette[21], 170);
  EXPECT_EQ(hooked_, std::vector<std::string>{dir_ + "shot-vga"});
}

TEST_F(Snapshot, VesaPictureHasTheModesSize) {
  ASSERT_TRUE(pc::VesaSetMode(pc::kVesa800x600));
  pc::VideoMemory()[5] = 77;
  // The first mark was written before the window moved and is no longer behind it when the
  // snapshot is taken, so the picture can't be read through the window as it stands. Position 7 is
  // 7 x 65,536 bytes into display memory.
  pc::VesaSetWindow(0, 7);  // 458,752 = row 573, column 352
  pc::VideoMemory()[0] = 78;
  pc::detail::WriteSnapshot("vesa");
  support::IndexedImage png;
  ASSERT_TRUE(support::ReadIndexedPng(dir_ + "shot-vesa.png", &png));
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 600);
  EXPECT_EQ(png.pixels[5], 77);
  EXPECT_EQ(png.pixels[573 * 800 + 352], 78);
  EXPECT_EQ(png.pixels[573 * 800 + 353], 0);
}

// The file has 25 lines of text, 25 of attributes and one for the cursor, 51 in all. Text lines
// keep their trailing blanks up to 80 columns, and an attribute line has two hex digits a cell, so
// 160.
TEST_F(Snapshot, TextScreenAsLinesAttributesAndCursor) {
  std::vector<uint8_t> cells(4000);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = 0x07;
  }
  const uint8_t row1[] = {0xDB, 0x19, 'H', 0x1F, 'i', 0x1E, 0xDC, 0x4F};
  std::copy(std::begin(row1), std::end(row1), cells.begin());
  cells[2 * 80 * 24 + 2 * 79] = 0x01;  // the last cell: a smiling face
  pc::WriteTextMemory(cells.data(), 4000);
  pc::SetCursorPosition(0, 7);
  pc::detail::WriteSnapshot("text");

  const std::string text = support::ReadFile(dir_ + "shot-text.txt");
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  EXPECT_EQ(start, text.size()) << "the file ends with a line end";
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "\u2588Hi\u2584" + std::string(76, ' '));
  EXPECT_EQ(lines[1], std::string(80, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + "\u263A");
  std::string attributes = "191F1E4F";
  for (int i = 0; i < 76; ++i) attributes += "07";
  EXPECT_EQ(lines[25], attributes);
  for (int row = 1; row < 25; ++row) EXPECT_EQ(lines[25 + row].size(), 160u);
  // The file counts column and row from 1, SetCursorPosition from 0: (0, 7) becomes 1 8.
  EXPECT_EQ(lines[50], "cursor 1 8");
  EXPECT_EQ(hooked_, std::vector<std::string>{dir_ + "shot-text"});
}

// The message gives the whole path: prefix, name and extension. The extension is .txt because no
// graphics mode was set.
TEST(SnapshotDeathTest, SnapshotThatCannotBeWrittenEndsWithCode125) {
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_SNAPSHOT", "/nonexistent-folder/x-");
        pc_test::ReloadSettings();
        pc_test::FreshMachine();
        pc::detail::WriteSnapshot("a");
      },
      testing::ExitedWithCode(125),
      "^pc: cannot write snapshot \"/nonexistent-folder/x-a.txt\": No such file or directory\n$");
}

TEST(SnapshotDeathTest, NameThatLeavesThePrefixFolderIsRefused) {
  EXPECT_EXIT(
      {
        pc_test::FreshMachine();
        pc::detail::WriteSnapshot("../up");
      },
      testing::ExitedWithCode(125), "^pc: bad snapshot name \"../up\"\n$");
}

// The child takes both snapshots and the parent reads them afterwards, since files outlast the
// child. The exit snapshot must also leave the program's exit code, 5, as it is.
TEST(SnapshotDeathTest, ScriptedSnapshotAndExitSnapshot) {
  const std::string dir = pc_test::TempDir();
  const std::string keys = dir + "s.keys";
  ASSERT_TRUE(support::WriteFile(keys, "@2 snap middle\n"));
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_VIDEO", "headless");
        pc_test::SetEnv("PCHOST_KEYS", keys);
        pc_test::SetEnv("PCHOST_SNAPSHOT", dir);
        pc_test::SetEnv("PCHOST_SNAPSHOT_EXIT", "end");
        pc::Start(1, argv);
        pc::SetVideoMode(pc::kVgaMode);
        pc::VideoMemory()[0] = 1;
        for (int i = 0; i < 3; ++i) {
          // The two waits together pass one retrace; with the first alone, the next turn could
          // find the same retrace still on. The scripted snapshot has to fall within these three
          // turns, while the first pixel is still 1.
          pc::WaitUntilRetrace();
          pc::WaitWhileRetrace();
        }
        pc::VideoMemory()[0] = 2;
        pc::Exit(5);
      },
      testing::ExitedWithCode(5), "");
  support::IndexedImage middle, end;
  ASSERT_TRUE(support::ReadIndexedPng(dir + "middle.png", &middle));
  ASSERT_TRUE(support::ReadIndexedPng(dir + "end.png", &end));
  EXPECT_EQ(middle.pixels[0], 1);
  EXPECT_EQ(end.pixels[0], 2);
}

}  // namespace
