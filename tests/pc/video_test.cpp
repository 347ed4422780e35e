// SPDX-License-Identifier: MIT
// The display adapter: mode sets with their cleared memory and default
// palette, the DAC, the VESA mode information block and the display window
// for each PCHOST_ADAPTER variant.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/default_palette.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/power.h"
#include "pc/start.h"
#include "pc/vesa.h"
#include "pc/video.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

// Checks the emulated display adapter through its public calls and through internal views of its
// memory and palette. Adapter variants come from an environment setting, which takes effect when
// the settings are reloaded and a fresh machine is made; a fixture puts the empty setting back
// after its tests. The window tests set a VESA mode first, then place the window, then write
// through the video pointer and look where the bytes landed in display memory. The tests without
// an adapter run in child processes that end with an exit code, so their environment changes stay
// out of this process.
uint16_t Word(const uint8_t* info, int at) {
  return static_cast<uint16_t>(info[at] | (info[at + 1] << 8));
}

// The order matters: the variable must be in place before the settings are reloaded, and the
// machine is made last so that it starts under them. No window position or mode from an earlier
// case carries over.
void UseAdapter(const char* setting) {
  pc_test::SetEnv("PCHOST_ADAPTER", setting);
  pc_test::ReloadSettings();
  pc_test::FreshMachine();
}

class Video : public testing::Test {
 protected:
  // Runs even when an ASSERT leaves a test early, so a setting such as "novesa" cannot leak into
  // the next test.
  void TearDown() override { UseAdapter(""); }
};

TEST(DefaultPalette, FollowsTheVgaLayout) {
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  // Samples of the 256 entries, in the DAC's six-bit range of 0 to 63. Several sit where a run of
  // colours starts, such as 32, 104 and 176, so a shifted or misscaled run shows up.
  const Entry entries[] = {
      {0, 0, 0, 0},      {1, 0, 0, 42},     {6, 42, 21, 0},   {7, 42, 42, 42},  {8, 21, 21, 21},
      {14, 63, 63, 21},  {15, 63, 63, 63},  {16, 0, 0, 0},    {23, 24, 24, 24}, {31, 63, 63, 63},
      {32, 0, 0, 63},    {36, 63, 0, 63},   {40, 63, 0, 0},   {44, 63, 63, 0},  {48, 0, 63, 0},
      {52, 0, 63, 63},   {55, 0, 16, 63},   {56, 31, 31, 63}, {80, 45, 45, 63}, {104, 0, 0, 28},
      {128, 14, 14, 28}, {152, 20, 20, 28}, {176, 0, 0, 16},  {200, 8, 8, 16},  {224, 11, 11, 16},
      {247, 11, 12, 16}, {248, 0, 0, 0},    {255, 0, 0, 0},
  };
  for (const Entry& e : entries) {
    // Three bytes an entry: index 36 starts at byte 108.
    const uint8_t* p = &pc::detail::kDefaultPalette[e.index * 3];
    EXPECT_EQ(p[0], e.r) << e.index;
    EXPECT_EQ(p[1], e.g) << e.index;
    EXPECT_EQ(p[2], e.b) << e.index;
  }
}

TEST_F(Video, ModeSetClearsTheFrameAndLoadsTheDefaultPalette) {
  pc_test::FreshMachine();
  uint8_t display = 0;
  ASSERT_TRUE(pc::DisplayCombination(&display));
  EXPECT_EQ(display, 8);
  EXPECT_EQ(pc::GetVideoMode(), pc::kTextMode);
  EXPECT_TRUE(pc::detail::InTextMode());

  pc::SetVideoMode(pc::kVgaMode);
  EXPECT_EQ(pc::GetVideoMode(), 0x13);
  uint8_t* frame = pc::VideoMemory();
  frame[0] = 5;
  frame[65535] = 7;                    // the hidden tail is memory too
  pc::SetPaletteEntry(5, 0xFF, 1, 2);  // the DAC keeps six bits
  uint8_t r, g, b;
  pc::GetPaletteEntry(5, &r, &g, &b);
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 1);
  EXPECT_EQ(b, 2);
  const pc::detail::Picture picture = pc::detail::VisiblePicture();
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 200);
  EXPECT_EQ(picture.pixels[0], 5);

  // Setting the mode that is already active must still clear all 65,536 bytes and undo the palette
  // change.
  pc::SetVideoMode(pc::kVgaMode);
  EXPECT_EQ(pc::VideoMemory()[0], 0);
  EXPECT_EQ(pc::VideoMemory()[65535], 0);
  pc::GetPaletteEntry(5, &r, &g, &b);
  EXPECT_EQ(r, 42);  // magenta again
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 42);

  // Entry 255 takes 1, 2, 3 (sum 6) and entry 0 takes 4, 5, 6 (sum 15), so the sums tell the two
  // apart.
  const uint8_t block[] = {1, 2, 3, 4, 5, 6};
  pc::LoadPaletteBlock(255, 2, block);  // the DAC's index wraps to 0
  pc::GetPaletteEntry(255, &r, &g, &b);
  EXPECT_EQ(r + g + b, 6);
  pc::GetPaletteEntry(0, &r, &g, &b);
  EXPECT_EQ(r + g + b, 15);

  pc::SetVideoMode(pc::kTextMode);
  EXPECT_TRUE(pc::detail::InTextMode());
  EXPECT_EQ(pc::detail::VisiblePicture().width, 0);
}

TEST_F(Video, ModeInformationForEachAdapter) {
  struct Case {
    const char* adapter;
    bool vesa;
    uint8_t window_a, window_b;
    uint16_t granularity, size, segment_a, segment_b;
  };
  const Case cases[] = {
      {"", true, 7, 0, 64, 64, 0xA000, 0},
      {"vga", true, 7, 0, 64, 64, 0xA000, 0},
      {"gran=4,size=64", true, 7, 0, 4, 64, 0xA000, 0},
      {"gran=16", true, 7, 0, 16, 64, 0xA000, 0},
      {"win=B", true, 0, 7, 64, 64, 0, 0xA000},
      {"gran=0,win=A", true, 7, 0, 0, 64, 0xA000, 0},
      {"size=32,win=none", true, 0, 0, 64, 32, 0, 0},
      {"novesa", false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adapter);
    UseAdapter(c.adapter);
    uint8_t info[256];
    // A nonzero filler, so that the zeros expected at bytes 31 and 255 can only come from the call
    // itself.
    std::memset(info, 0xCC, sizeof info);
    ASSERT_EQ(pc::VesaModeInfo(pc::kVesa800x600, info), c.vesa);
    EXPECT_FALSE(pc::VesaModeInfo(0x100, info));  // 640 x 400 is not offered
    EXPECT_EQ(pc::VesaSetMode(pc::kVesa640x480), c.vesa);
    // Without VESA the refusals above are the whole check; there is no block to look into.
    if (!c.vesa) continue;
    ASSERT_TRUE(pc::VesaModeInfo(pc::kVesa800x600, info));
    EXPECT_EQ(info[0] & 0x01, 1);  // supported
    EXPECT_EQ(info[2], c.window_a);
    EXPECT_EQ(info[3], c.window_b);
    EXPECT_EQ(Word(info, 4), c.granularity);
    EXPECT_EQ(Word(info, 6), c.size);
    EXPECT_EQ(Word(info, 8), c.segment_a);
    EXPECT_EQ(Word(info, 10), c.segment_b);
    // The far pointer's two halves are joined because either one alone may rightly be zero.
    EXPECT_NE(Word(info, 12) | Word(info, 14), 0);  // the positioning function
    // Bytes per scan line, which equals the width because a pixel takes one byte.
    EXPECT_EQ(Word(info, 16), 800);
    EXPECT_EQ(Word(info, 18), 800);
    EXPECT_EQ(Word(info, 20), 600);
    EXPECT_EQ(info[22], 8);
    EXPECT_EQ(info[23], 16);
    EXPECT_EQ(info[24], 1);
    EXPECT_EQ(info[25], 8);
    EXPECT_EQ(info[26], 1);
    EXPECT_EQ(info[27], 4);
    EXPECT_EQ(info[30], 1);
    EXPECT_EQ(info[31], 0);  // the rest of the block is zero
    EXPECT_EQ(info[255], 0);
  }
  // The loop ended on "novesa", under which the calls below would be refused.
  UseAdapter("");
  uint8_t info[256];
  ASSERT_TRUE(pc::VesaModeInfo(pc::kVesa640x480, info));
  EXPECT_EQ(Word(info, 18), 640);
  EXPECT_EQ(Word(info, 20), 480);
  ASSERT_TRUE(pc::VesaModeInfo(pc::kVesa1024x768, info));
  EXPECT_EQ(Word(info, 16), 1024);
  EXPECT_EQ(Word(info, 20), 768);
}

TEST_F(Video, DisplayCombinationUnknownWithNodcc) {
  UseAdapter("nodcc");
  uint8_t display = 0;
  EXPECT_FALSE(pc::DisplayCombination(&display));
}

// Writes one byte through the window at window offset and says where it
// landed in display memory (-1: outside it).
long WriteThroughWindow(uint16_t offset, uint8_t value) {
  uint8_t* window = pc::VideoMemory();
  window[offset] = value;
  const uint8_t* memory = pc::detail::DisplayMemory();
  // Only the window's start is tested, so a window that starts inside display memory counts as
  // inside whatever the offset.
  if (window < memory || window >= memory + pc::detail::kDisplayBytes) return -1;
  return static_cast<long>(window - memory) + offset;
}

TEST_F(Video, WindowIsPlacedAtPositionTimesGranularity) {
  struct Case {
    const char* adapter;
    uint8_t window;
    uint16_t position;
    long lands_at;  // offset 10 in the window
  };
  // Where a move counts, the byte lands at position x granularity + 10: with 4 KB steps, position
  // 17 gives 17 x 4096 = 69,632, plus 10. A window that is not offered leaves the start at 0,
  // hence 10.
  const Case cases[] = {
      {"", 0, 0, 10},
      {"", 0, 3, 3 * 65536 + 10},
      {"", 1, 3, 10},  // window B is not offered: nothing moves
      {"gran=4", 0, 16, 65536 + 10},
      {"gran=4", 0, 17, 69632 + 10},
      {"win=B", 0, 2, 10},
      {"win=B", 1, 2, 131072 + 10},
      {"win=none", 0, 2, 10},
      {"win=none", 1, 2, 10},
      {"", 0, 4, 4 * 65536 + 10},  // 262,144: inside the 307,200 bytes of the mode
      {"", 0, 5, -1},              // past the mode's memory: a scratch block
      {"", 0, 0xFFFF, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.adapter) + " window " + std::to_string(c.window) + " at " +
                 std::to_string(c.position));
    UseAdapter(c.adapter);
    ASSERT_TRUE(pc::VesaSetMode(pc::kVesa640x480));
    pc::VesaSetWindow(c.window, c.position);
    EXPECT_EQ(WriteThroughWindow(10, 99), c.lands_at);
    // Every byte of the window can be written, wherever it stands.
    std::memset(pc::VideoMemory(), 1, 65536);
  }
}

TEST_F(Video, PictureBuildsUpThroughTheMovingWindow) {
  UseAdapter("gran=4");
  ASSERT_TRUE(pc::VesaSetMode(pc::kVesa640x480));
  // Row 102 of 640 crosses the first 64 KB boundary at x = 256.
  const uint32_t first = 102 * 640;
  pc::VesaSetWindow(0, 0);
  // first is 65,280, so this is offset 65,535, the last byte the window reaches at position 0.
  pc::VideoMemory()[first + 255] = 11;
  pc::VesaSetWindow(0, 16);
  // Position 16 x 4 KB puts the window at 65,536, so the next pixel is at window offset 0.
  pc::VideoMemory()[(first + 256) - 65536] = 12;
  // Moved back before the picture is taken: both pixels must show wherever the window stands.
  pc::VesaSetWindow(0, 0);
  const pc::detail::Picture picture = pc::detail::VisiblePicture();
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  EXPECT_EQ(picture.pixels[first + 255], 11);
  EXPECT_EQ(picture.pixels[first + 256], 12);
  // A new mode set clears all of it.
  ASSERT_TRUE(pc::VesaSetMode(pc::kVesa1024x768));
  EXPECT_EQ(pc::detail::VisiblePicture().pixels[first + 256], 0);
  EXPECT_EQ(pc::GetVideoMode(), 0x05);  // the low byte of 105h
}

// Runs in the death test's child and reports on stderr, the stream EXPECT_EXIT matches.
void ReportWithoutAdapter() {
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  pc_test::SetEnv("PCHOST_VIDEO", "none");
  pc::Start(1, argv);
  uint8_t display = 0;
  uint8_t info[256];
  const bool dcc = pc::DisplayCombination(&display);
  pc::SetVideoMode(pc::kVgaMode);
  // The mode set is tried only if the information call fails, so "vesa 0" means both were refused.
  const bool vesa = pc::VesaModeInfo(pc::kVesa640x480, info) || pc::VesaSetMode(pc::kVesa640x480);
  std::fprintf(stderr, "dcc %d vesa %d mode %d text %d\n", dcc, vesa, pc::GetVideoMode(),
               pc::detail::InTextMode());
  pc::Exit(0);
}

TEST(VideoDeathTest, NoAdapterAnswersAsAPcWithoutVga) {
  EXPECT_EXIT(ReportWithoutAdapter(), testing::ExitedWithCode(0), "dcc 0 vesa 0 mode 3 text 1\n");
}

// dir is used as a plain prefix for the script and the snapshot. All three variables are set
// before Start.
void SnapWithoutAdapter(const std::string& dir) {
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  const std::string keys = dir + "k.keys";
  support::WriteFile(keys, "@7 snap none\n");
  pc_test::SetEnv("PCHOST_VIDEO", "none");
  pc_test::SetEnv("PCHOST_KEYS", keys);
  pc_test::SetEnv("PCHOST_SNAPSHOT", dir);
  pc::Start(1, argv);
  std::freopen("/dev/null", "w", stdout);
  pc::WriteString("VGA required!\r\n$");
  pc::SetVideoMode(pc::kVgaMode);  // nothing happens
  // The script's single line, the snapshot, is due here; the second call then finds the script
  // empty.
  pc::IdleForKey();
  pc::IdleForKey();  // nothing left: exit code 124
}

TEST(VideoDeathTest, NoAdapterTakesKeyScriptsAndTextSnapshots) {
  // Made in the parent, which reads the child's snapshot from it afterwards.
  const std::string dir = pc_test::TempDir();
  EXPECT_EXIT(SnapWithoutAdapter(dir), testing::ExitedWithCode(124),
              "^headless: key script exhausted\n$");
  const std::string text = support::ReadFile(dir + "none.txt");
  // A row is 80 columns and a newline: 13 characters of text, 67 blanks, then the 81st.
  EXPECT_EQ(text.substr(0, 81), "VGA required!" + std::string(67, ' ') + "\n");
  EXPECT_NE(text.find("\ncursor 1 2\n"), std::string::npos);
}

}  // namespace
