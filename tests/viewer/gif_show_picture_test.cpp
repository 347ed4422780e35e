// KW's whole run on a picture, headless, in a child process: the snapshot of
// the screen shows the fixture as an independent decoder shows it, centred,
// and damaged files end with their message and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/start.h"
#include "viewer/kw.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Fixture(const char* name) {
  return std::string(FIXTURE_DIR) + "/gif_decoder/" + name;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

class ShowPicture : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/kw_gif_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // KW with `picture` on its command line, a key script that takes a
  // snapshot once the picture is up and then taps Esc; standard output goes
  // to out.txt. Runs in the child of a death test and never returns.
  [[noreturn]] void RunKw(const std::string& picture) {
    std::ofstream(dir_ + "/keys.txt") << "@5 snap picture\n@10 tap Esc\n";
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

  std::string Output() const {
    const Bytes b = ReadAll(dir_ + "/out.txt");
    return std::string(b.begin(), b.end());
  }

  std::string dir_;
};

struct Snapshot {
  unsigned width = 0, height = 0;
  Bytes pixels;   // indices
  Bytes palette;  // 256 x 3, 8-bit
};

bool ReadSnapshot(const std::string& path, Snapshot* s) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  if (!(image.format & PNG_FORMAT_FLAG_COLORMAP)) return false;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  s->width = image.width;
  s->height = image.height;
  s->pixels.resize(size_t{image.width} * image.height);
  s->palette.assign(256 * 3, 0);
  return png_image_finish_read(&image, nullptr, s->pixels.data(), 0, s->palette.data()) != 0;
}

// The snapshot writes 6-bit components as v x 255 / 63 rounded; back to 6 bits.
uint8_t SixBits(uint8_t v) {
  return static_cast<uint8_t>((v * 63 + 127) / 255);
}

TEST_F(ShowPicture, InterlacedPictureDrawnCentredInMode13h) {
  const std::string gif = Fixture("interlaced.gif");
  EXPECT_EXIT(RunKw(gif), testing::ExitedWithCode(0), "");
  Snapshot shot;
  ASSERT_TRUE(ReadSnapshot(dir_ + "/picture.png", &shot));
  ASSERT_EQ(shot.width, 320u);
  ASSERT_EQ(shot.height, 200u);
  // 29 x 37 in 320 x 200: offsets 145 and 81; the rest holds index 0.
  const Bytes expected = ReadAll(Fixture("interlaced.rgb"));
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
  Snapshot shot;
  ASSERT_TRUE(ReadSnapshot(dir_ + "/picture.png", &shot));
  ASSERT_EQ(shot.width, 1024u);
  ASSERT_EQ(shot.height, 768u);
  const Bytes expected = ReadAll(Fixture("wide.rgb"));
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
  const Bytes good = ReadAll(Fixture("gif87a.gif"));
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
    WriteAll(path, c.file);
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
