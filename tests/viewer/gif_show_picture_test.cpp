// SPDX-License-Identifier: MIT
// KW's whole run on a picture, headless, in a child process: the snapshot of
// the screen shows the fixture as an independent decoder shows it, centred,
// and damaged files end with their message and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/start.h"
#include "tests/support/files.h"
#include "tests/support/png_image.h"
#include "viewer/kw.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Fixture(const char* name) {
  return std::string(FIXTURE_DIR) + "/gif_decoder/" + name;
}

class ShowPicture : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::MakeTempDir("kw_gif_test");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { support::RemoveFolder(dir_); }

  // KW with `picture` on its command line, a key script that takes a
  // snapshot once the picture is up and then taps Esc; standard output goes
  // to out.txt. Runs in the child of a death test and never returns.
  [[noreturn]] void RunKw(const std::string& picture) {
    support::WriteFile(dir_ + "/keys.txt", "@5 snap picture\n@10 tap Esc\n");
    setenv("PCHOST_VIDEO", "headless", 1);
    setenv("PCHOST_KEYS", (dir_ + "/keys.txt").c_str(), 1);
    setenv("PCHOST_SNAPSHOT", (dir_ + "/").c_str(), 1);
    const int out = open((dir_ + "/out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    char program[] = "kw";
    std::string name = picture;
    char* argv[] = {program, name.data(), nullptr};
    pc::Start(2, argv, {"KW", false});
    kw::RunKw();
  }

  std::string Output() const { return support::ReadFile(dir_ + "/out.txt"); }

  std::string dir_;
};

// The snapshot writes 6-bit components as v x 255 / 63 rounded; back to 6 bits.
uint8_t SixBits(uint8_t v) {
  return static_cast<uint8_t>((v * 63 + 127) / 255);
}

TEST_F(ShowPicture, InterlacedPictureDrawnCentredInMode13h) {
  const std::string gif = Fixture("interlaced.gif");
  EXPECT_EXIT(RunKw(gif), testing::ExitedWithCode(0), "");
  support::IndexedImage shot;
  ASSERT_TRUE(support::ReadIndexedPng(dir_ + "/picture.png", &shot));
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  // 29 x 37 in 320 x 200: offsets 145 and 81; the rest holds index 0.
  const Bytes expected = support::ReadBytes(Fixture("interlaced.rgb"));
  unsigned wrong = 0, outside = 0;
  for (unsigned y = 0; y < 200; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      const uint8_t index = shot.pixels[y * 320 + x];
      if (x < 145 || x >= 145 + 29 || y < 81 || y >= 81 + 37) {
        outside += index != 0;
        continue;
      }
      const size_t at = ((y - 81) * 29 + (x - 145)) * 3;
      for (unsigned k = 0; k < 3; ++k) {
        wrong += SixBits(shot.palette[index * 3 + k]) != expected[at + k] >> 2;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(outside, 0u);
}

TEST_F(ShowPicture, PictureWiderThanTheLargestModeIsCutAtTheRightEdge) {
  // 8300 x 2: mode 105h, drawn from the top left corner, no centring.
  EXPECT_EXIT(RunKw(Fixture("wide.gif")), testing::ExitedWithCode(0), "");
  support::IndexedImage shot;
  ASSERT_TRUE(support::ReadIndexedPng(dir_ + "/picture.png", &shot));
  ASSERT_EQ(shot.width, 1024);
  ASSERT_EQ(shot.height, 768);
  const Bytes expected = support::ReadBytes(Fixture("wide.rgb"));
  unsigned wrong = 0, below = 0;
  for (unsigned y = 0; y < 768; ++y) {
    for (unsigned x = 0; x < 1024; ++x) {
      const uint8_t index = shot.pixels[y * 1024 + x];
      if (y >= 2) {
        below += index != 0;
        continue;
      }
      for (unsigned k = 0; k < 3; ++k) {
        wrong += SixBits(shot.palette[index * 3 + k]) != expected[(y * 8300 + x) * 3 + k] >> 2;
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(below, 0u);
}

TEST_F(ShowPicture, DamagedFilesEndWithTheirMessage) {
  const Bytes good = support::ReadBytes(Fixture("gif87a.gif"));
  struct Case {
    const char* what;
    Bytes file;
    const char* message;
  };
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size()) / 2);
  Bytes no_trailer(good.begin(), good.end() - 1);
  Bytes version = good;
  version[4] = '8';  // "GIF88a"
  Bytes stray = no_trailer;
  stray.push_back('X');
  const Case cases[] = {
      {"truncated", truncated, "Erreur lors de la lecture."},
      {"no trailer", no_trailer, "Erreur lors de la lecture."},
      {"unknown version", version, "Pas un fichier GIF."},
      {"stray byte between blocks", stray, "Bloc Image non trouve dans le fichier GIF."},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/damaged.gif";
    support::WriteBytes(path, c.file);
    EXPECT_EXIT(RunKw(path), testing::ExitedWithCode(1), "") << c.what;
    EXPECT_NE(Output().find(c.message), std::string::npos) << c.what << ": " << Output();
  }
}

TEST_F(ShowPicture, MissingFileWritesItsNameBeforeTheMessage) {
  const std::string path = dir_ + "/absent.gif";
  EXPECT_EXIT(RunKw(path), testing::ExitedWithCode(1), "");
  const std::string out = Output();
  EXPECT_EQ(out.rfind(path, 0), 0u) << out;
  EXPECT_NE(out.find("The requestred .gif is not present"), std::string::npos) << out;
}

}  // namespace
