// Snapshots: the picture as an 8-bit indexed PNG read back with libpng (the
// display bytes unchanged as indices, the palette widened from six bits),
// and the text screen's lines, attributes and cursor.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/retrace.h"
#include "pc/snapshot.h"
#include "pc/start.h"
#include "pc/text_screen.h"
#include "pc/vesa.h"
#include "pc/video.h"
#include "tests/pc/machine_fixture.h"

namespace {

struct Png {
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, palette_size = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // r, g, b
};

bool ReadPng(const std::string& path, Png* out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  png_colorp colours = nullptr;
  png_get_PLTE(png, info, &colours, &out->palette_size);
  for (int i = 0; i < out->palette_size; ++i) {
    out->palette.push_back(colours[i].red);
    out->palette.push_back(colours[i].green);
    out->palette.push_back(colours[i].blue);
  }
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (png_uint_32 y = 0; y < out->height; ++y) rows.push_back(&out->pixels[y * out->width]);
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}

class Snapshot : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = pc_test::TempDir();
    pc_test::SetEnv("PCHOST_SNAPSHOT", dir_ + "shot-");
    pc_test::ReloadSettings();
    pc_test::FreshMachine();
    hooked_.clear();
    pc::SetSnapshotHook([](const std::string& stem) { hooked_.push_back(stem); });
  }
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
  uint8_t* frame = pc::VideoMemory();
  frame[0] = 1;
  frame[319] = 200;
  frame[320] = 255;
  frame[199 * 320 + 319] = 63;
  frame[64000] = 9;  // hidden: not in the picture
  pc::SetPaletteEntry(1, 63, 0, 1);
  pc::SetPaletteEntry(200, 32, 31, 21);
  pc::SetPaletteEntry(255, 62, 2, 42);
  pc::detail::WriteSnapshot("vga");

  Png png;
  ASSERT_TRUE(ReadPng(dir_ + "shot-vga.png", &png));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette_size, 256);
  EXPECT_EQ(png.pixels[0], 1);
  EXPECT_EQ(png.pixels[1], 0);
  EXPECT_EQ(png.pixels[319], 200);
  EXPECT_EQ(png.pixels[320], 255);
  EXPECT_EQ(png.pixels[199 * 320 + 319], 63);
  // v x 255 / 63 rounded to nearest.
  const std::vector<uint8_t> expected_1 = {255, 0, 4};
  const std::vector<uint8_t> expected_200 = {130, 125, 85};
  const std::vector<uint8_t> expected_255 = {251, 8, 170};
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
  pc::VesaSetWindow(0, 7);  // 458,752 = row 573, column 352
  pc::VideoMemory()[0] = 78;
  pc::detail::WriteSnapshot("vesa");
  Png png;
  ASSERT_TRUE(ReadPng(dir_ + "shot-vesa.png", &png));
  EXPECT_EQ(png.width, 800u);
  EXPECT_EQ(png.height, 600u);
  EXPECT_EQ(png.pixels[5], 77);
  EXPECT_EQ(png.pixels[573 * 800 + 352], 78);
  EXPECT_EQ(png.pixels[573 * 800 + 353], 0);
}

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

  const std::string text = pc_test::ReadWholeFile(dir_ + "shot-text.txt");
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
  EXPECT_EQ(lines[50], "cursor 1 8");
  EXPECT_EQ(hooked_, std::vector<std::string>{dir_ + "shot-text"});
}

TEST(SnapshotDeathTest, SnapshotThatCannotBeWrittenEndsWithCode125) {
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_SNAPSHOT", "/nonexistent-folder/x-");
        pc_test::ReloadSettings();
        pc_test::FreshMachine();
        pc::detail::WriteSnapshot("a");
      },
      testing::ExitedWithCode(125),
      "^pc: cannot write snapshot \"/nonexistent-folder/x-a.txt\"\n$");
}

TEST(SnapshotDeathTest, NameThatLeavesThePrefixFolderIsRefused) {
  EXPECT_EXIT(
      {
        pc_test::FreshMachine();
        pc::detail::WriteSnapshot("../up");
      },
      testing::ExitedWithCode(125), "^pc: bad snapshot name \"../up\"\n$");
}

TEST(SnapshotDeathTest, ScriptedSnapshotAndExitSnapshot) {
  const std::string dir = pc_test::TempDir();
  const std::string keys = dir + "s.keys";
  std::FILE* f = std::fopen(keys.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("@2 snap middle\n", f);
  std::fclose(f);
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
          pc::WaitUntilRetrace();
          pc::WaitWhileRetrace();
        }
        pc::VideoMemory()[0] = 2;
        pc::Exit(5);
      },
      testing::ExitedWithCode(5), "");
  Png middle, end;
  ASSERT_TRUE(ReadPng(dir + "middle.png", &middle));
  ASSERT_TRUE(ReadPng(dir + "end.png", &end));
  EXPECT_EQ(middle.pixels[0], 1);
  EXPECT_EQ(end.pixels[0], 2);
}

}  // namespace
