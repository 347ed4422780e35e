// SPDX-License-Identifier: MIT
// The GIF reader without file or display: pictures made by independent tools
// decoded pixel for pixel, the order rows arrive in, and hand-assembled
// streams for the damaged and unusual cases with the result each one ends in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "viewer/gif_reader.h"

namespace {

using kw::gif::GifResult;

using Bytes = std::vector<uint8_t>;

struct Line {
  uint16_t row, left, top;
  Bytes pixels;
};

// What the reader did, through its hooks; the file comes from `Source`, at
// most `Piece` bytes per read.
Bytes Source;
size_t SourceAt = 0;
size_t Piece = 65535;
std::vector<unsigned> Requests;
std::vector<std::string> Calls;  // "place 8x6", "mode", "palette 4", "line 0"
std::vector<Line> Lines;
uint8_t Palette[256 * 3];
unsigned ScreenW = 0, ScreenH = 0;
Bytes Screen;  // 6-bit RGB of the logical screen, as the rows were drawn

long ReadSource(uint8_t* buffer, unsigned size) {
  Requests.push_back(size);
  const size_t n = std::min({static_cast<size_t>(size), Piece, Source.size() - SourceAt});
  std::memcpy(buffer, Source.data() + SourceAt, n);
  SourceAt += n;
  return static_cast<long>(n);
}

long FailingRead(uint8_t*, unsigned) {
  return -1;
}

void Place(uint16_t w, uint16_t h) {
  Calls.push_back("place " + std::to_string(w) + "x" + std::to_string(h));
  ScreenW = w;
  ScreenH = h;
  Screen.assign(size_t{w} * h * 3, 0);
}

void EnterMode() {
  Calls.push_back("mode");
}

void Load(const uint8_t* rgb, unsigned count) {
  Calls.push_back("palette " + std::to_string(count));
  std::memcpy(Palette, rgb, count * 3);
}

void Put(uint16_t row, uint16_t left, uint16_t top, uint16_t width, const uint8_t* pixels) {
  Calls.push_back("line " + std::to_string(row));
  Lines.push_back({row, left, top, Bytes(pixels, pixels + width)});
  for (unsigned i = 0; i < width; ++i) {
    const unsigned x = left + i, y = top + row;
    if (x < ScreenW && y < ScreenH) {
      std::memcpy(&Screen[(size_t{y} * ScreenW + x) * 3], &Palette[pixels[i] * 3], 3);
    }
  }
}

// Runs the reader over `file` with buffers of exactly the sizes it is given,
// so that AddressSanitizer sees any step past them.
GifResult Decode(const Bytes& file, size_t piece = 65535, kw::gif::ReadFunction read = ReadSource) {
  Source = file;
  SourceAt = 0;
  Piece = piece;
  Requests.clear();
  Calls.clear();
  Lines.clear();
  std::memset(Palette, 0, sizeof Palette);
  std::vector<uint8_t> read_buffer(65536), decode_area(40976);
  const kw::gif::GifHooks hooks = {read, Place, EnterMode, Load, Put};
  return kw::gif::ReadGif(hooks, read_buffer.data(), decode_area.data());
}

Bytes ReadFixture(const std::string& name) {
  const Bytes bytes = support::ReadBytes(std::string(FIXTURE_DIR) + "/gif_decoder/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

std::vector<uint16_t> RowOrder() {
  std::vector<uint16_t> rows;
  for (const Line& line : Lines) rows.push_back(line.row);
  return rows;
}

// --- Pictures made by ImageMagick, gifbuild and a project script ---------

struct FixtureCase {
  const char* name;
  unsigned width, height;
  unsigned compared_width;  // the part of each row the line buffer keeps
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
  *os << c.name;
}

class IndependentDecoder : public testing::TestWithParam<FixtureCase> {};

// Each fixture read whole and in awkward pieces (one byte, 13 bytes per read)
// must show what the independent decoder shows, 6-bit component for
// component.
TEST_P(IndependentDecoder, ScreenMatchesPixelForPixel) {
  const FixtureCase& c = GetParam();
  const Bytes gif = ReadFixture(std::string(c.name) + ".gif");
  const Bytes expected = ReadFixture(std::string(c.name) + ".rgb");
  ASSERT_EQ(expected.size(), size_t{c.width} * c.height * 3);
  for (size_t piece : {size_t{65535}, size_t{1}, size_t{13}}) {
    ASSERT_EQ(Decode(gif, piece), GifResult::kTrailer) << "piece " << piece;
    ASSERT_EQ(ScreenW, c.width);
    ASSERT_EQ(ScreenH, c.height);
    unsigned wrong = 0;
    for (unsigned y = 0; y < c.height; ++y) {
      for (unsigned x = 0; x < c.compared_width; ++x) {
        const size_t at = (size_t{y} * c.width + x) * 3;
        for (unsigned k = 0; k < 3; ++k) wrong += Screen[at + k] != expected[at + k] >> 2;
      }
    }
    EXPECT_EQ(wrong, 0u) << c.name << " read " << piece << " bytes at a time";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, IndependentDecoder,
    testing::Values(FixtureCase{"interlaced", 29, 37, 29}, FixtureCase{"gif87a", 23, 11, 23},
                    FixtureCase{"multi", 8, 6, 8}, FixtureCase{"deferred", 160, 120, 160},
                    FixtureCase{"wide", 8300, 2, 8208}),
    [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

TEST(GifReader, InterlacedRowsArriveInFourSweeps) {
  ASSERT_EQ(Decode(ReadFixture("interlaced.gif")), GifResult::kTrailer);
  const std::vector<uint16_t> expected = {0,  8,  16, 24, 32,                  // pass 1
                                          4,  12, 20, 28, 36,                  // pass 2
                                          2,  6,  10, 14, 18, 22, 26, 30, 34,  // pass 3
                                          1,  3,  5,  7,  9,  11, 13, 15, 17,
                                          19, 21, 23, 25, 27, 29, 31, 33, 35};  // pass 4
  EXPECT_EQ(RowOrder(), expected);
}

TEST(GifReader, ImagesDrawnInFileOrderWithTheirOwnPlaceAndTables) {
  ASSERT_EQ(Decode(ReadFixture("multi.gif")), GifResult::kTrailer);
  // The global table is loaded at every image, a local one right after it.
  const std::vector<std::string> expected = {
      "place 8x6", "mode",      "palette 4", "line 0",    "line 1", "line 2", "line 3",
      "line 4",    "line 5",    "palette 4", "palette 8", "line 0", "line 2", "line 1",
      "line 3",    "palette 4", "palette 2", "line 0",    "line 1", "line 2"};
  EXPECT_EQ(Calls, expected);
  EXPECT_EQ(Lines[6].left, 2);
  EXPECT_EQ(Lines[6].top, 1);
  EXPECT_EQ(Lines[6].pixels, (Bytes{0, 1, 2, 3, 4}));
  EXPECT_EQ(Lines[10].left, 6);
  EXPECT_EQ(Lines[10].pixels, (Bytes{0, 1}));
}

TEST(GifReader, WideRowsAreCutToTheLineBuffer) {
  ASSERT_EQ(Decode(ReadFixture("wide.gif")), GifResult::kTrailer);
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0].pixels.size(), 8208u);
}

TEST(GifReader, FileIsReadInRequestsOf65535BytesUpToTheTrailer) {
  const Bytes file = ReadFixture("deferred.gif");
  ASSERT_EQ(Decode(file, 1000), GifResult::kTrailer);
  ASSERT_FALSE(Requests.empty());
  for (unsigned size : Requests) EXPECT_EQ(size, 65535u);
  // 1,000 bytes a read; nothing is read after the trailer, the file's last byte.
  EXPECT_EQ(Requests.size(), (file.size() + 999) / 1000);
}

// --- Hand-assembled streams ------------------------------------------------
//
// A 3 x 2 screen with a two-colour global table (black, white). Image data
// uses MinCodeSize 2: ClearCode 4, EndCode 5, first table code 6. Each case
// lists its codes; Data packs them least significant bit first at the width
// a decoder reads them (3 bits, 4 once the table reaches code 8).

Bytes Header(const char* signature = "GIF89a") {
  // 3 x 2, global table of two entries; background and aspect 0.
  constexpr uint8_t kRest[] = {3, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  Bytes b(6 + sizeof kRest);
  std::memcpy(b.data(), signature, 6);
  std::memcpy(b.data() + 6, kRest, sizeof kRest);
  return b;
}

// Image separator and descriptor for a 3 x 2 image at (0, 0).
const Bytes kImage3x2 = {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0};

// MinCodeSize 2, the codes in one sub-block, then (unless `terminate` is
// false) the zero-length sub-block.
Bytes Data(std::initializer_list<unsigned> codes, bool terminate = true) {
  Bytes packed;
  unsigned bits = 0, count = 0, width = 3, next_code = 6;
  bool first_after_clear = true;
  for (unsigned code : codes) {
    bits |= code << count;
    count += width;
    while (count >= 8) {
      packed.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      count -= 8;
    }
    if (code == 4) {
      width = 3;
      next_code = 6;
      first_after_clear = true;
    } else if (first_after_clear) {
      first_after_clear = false;
    } else if (++next_code == 1u << width) {
      ++width;
    }
  }
  if (count > 0) packed.push_back(static_cast<uint8_t>(bits));
  Bytes b = {2, static_cast<uint8_t>(packed.size())};
  b.insert(b.end(), packed.begin(), packed.end());
  if (terminate) b.push_back(0);
  return b;
}

// The image data cut inside a sub-block that promised 10 bytes.
Bytes CutData(std::initializer_list<unsigned> codes) {
  Bytes b = Data(codes, false);
  b[1] = 10;
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes kTrailer = {0x3B};

struct StreamCase {
  const char* what;
  Bytes file;
  GifResult result;
  std::vector<Bytes> rows;  // the rows drawn, in order (all at row 0, 1, ...)
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.what;
}

class Streams : public testing::TestWithParam<StreamCase> {};

TEST_P(Streams, EndAndRows) {
  const StreamCase& c = GetParam();
  EXPECT_EQ(Decode(c.file), c.result) << c.what;
  std::vector<Bytes> rows;
  for (const Line& line : Lines) rows.push_back(line.pixels);
  EXPECT_EQ(rows, c.rows) << c.what;
}

// Codes 4 0 1 6 1 0 5: clear, 0, 1, "0 1" (code 6), 1, 0, end = rows 0 1 0 / 1 1 0.
const std::vector<Bytes> kTwoRows = {{0, 1, 0}, {1, 1, 0}};

INSTANTIATE_TEST_SUITE_P(
    HandAssembled, Streams,
    testing::Values(
        StreamCase{"plain", Join({Header(), kImage3x2, Data({4, 0, 1, 6, 1, 0, 5}), kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"87a",
                   Join({Header("GIF87a"), kImage3x2, Data({4, 0, 1, 6, 1, 0, 5}), kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"zero bytes between blocks",
                   Join({Header(), {0, 0}, kImage3x2, Data({4, 0, 1, 6, 1, 0, 5}), {0}, kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"extensions skipped, however many sub-blocks",
                   Join({Header(),
                         {0x21, 0xF9, 4, 1, 0, 0, 0, 0},        // graphic control, all 0
                         {0x21, 0xFE, 2, 'h', 'i', 1, '!', 0},  // comment in two sub-blocks
                         {0x21, 0xFF, 3, 'A', 'B', 'C', 0},     // application
                         kImage3x2,
                         Data({4, 0, 1, 6, 1, 0, 5}),
                         kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"missing trailer: drawn, then the read error",
                   Join({Header(), kImage3x2, Data({4, 0, 1, 6, 1, 0, 5})}), GifResult::kReadError,
                   kTwoRows},
        StreamCase{"two clears in a row are one",
                   Join({Header(), kImage3x2, Data({4, 4, 0, 1, 6, 1, 0, 5}), kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"clear then end: no pixel",
                   Join({Header(), kImage3x2, Data({4, 5}), kTrailer}),
                   GifResult::kTrailer,
                   {}},
        StreamCase{"first code not a clear",
                   Join({Header(), kImage3x2, Data({0, 1, 6, 1, 0, 5}), kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"clear in mid-stream starts a new table",
                   // 0 1, clear, 1 0, then 6: "1 0" in the new table ("0 1" in the old)
                   Join({Header(), kImage3x2, Data({4, 0, 1, 4, 1, 0, 6, 5}), kTrailer}),
                   GifResult::kTrailer,
                   {{0, 1, 1}, {0, 1, 0}}},
        StreamCase{"code equal to NextCode: the old string and its own first pixel",
                   // 1, then 6 before it exists: "1 1"; then 0 0 0
                   Join({Header(), kImage3x2, Data({4, 1, 6, 0, 0, 0, 5}), kTrailer}),
                   GifResult::kTrailer,
                   {{1, 1, 1}, {0, 0, 0}}},
        StreamCase{"table code right after a clear ends the image; the next one is read",
                   Join({Header(), kImage3x2, Data({4, 0, 1, 0, 4, 7, 1, 5}), kImage3x2,
                         Data({4, 1, 1, 1, 5}), kTrailer}),
                   GifResult::kTrailer,
                   {{0, 1, 0}, {1, 1, 1}}},
        StreamCase{"code past NextCode ends the image",
                   // 0 1 0 (NextCode 8, codes of 4 bits), then 15
                   Join({Header(), kImage3x2, Data({4, 0, 1, 0, 15, 1, 5}), kTrailer}),
                   GifResult::kTrailer,
                   {{0, 1, 0}}},
        StreamCase{"sub-blocks end before the end code",
                   Join({Header(), kImage3x2, Data({4, 0, 1, 6}), kTrailer}),
                   GifResult::kTrailer,
                   {{0, 1, 0}}},
        StreamCase{"pixels past the last row are dropped",
                   Join({Header(), kImage3x2, Data({4, 0, 1, 6, 1, 0, 6, 6, 6, 5}), kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"truncated inside the image data: no row after the cut",
                   Join({Header(), kImage3x2, CutData({4, 0, 1, 6})}),
                   GifResult::kReadError,
                   {{0, 1, 0}}},
        StreamCase{"zero-width image: nothing drawn, data passed over",
                   Join({Header(),
                         {0x2C, 0, 0, 0, 0, 0, 0, 2, 0, 0},
                         Data({4, 0, 1, 6, 1, 0, 5}),
                         kImage3x2,
                         Data({4, 0, 1, 6, 1, 0, 5}),
                         kTrailer}),
                   GifResult::kTrailer, kTwoRows},
        StreamCase{"zero-height image: nothing drawn",
                   Join({Header(),
                         {0x2C, 0, 0, 0, 0, 3, 0, 0, 0, 0},
                         Data({4, 0, 1, 6, 1, 0, 5}),
                         kTrailer}),
                   GifResult::kTrailer,
                   {}},
        StreamCase{"codes wider than 12 bits: the image is passed over",
                   Join({Header(), kImage3x2, {12, 2, 0xFF, 0xFF, 0}, kTrailer}),
                   GifResult::kTrailer,
                   {}},
        StreamCase{
            "unknown block", Join({Header(), {0x2A}, kTrailer}), GifResult::kUnknownBlock, {}},
        StreamCase{"version other than 87a or 89a",
                   Join({Header("GIF88a"), kImage3x2, Data({4, 5}), kTrailer}),
                   GifResult::kNotGif,
                   {}},
        StreamCase{"file shorter than the screen descriptor",
                   Bytes{'G', 'I', 'F'},
                   GifResult::kReadError,
                   {}}),
    [](const testing::TestParamInfo<StreamCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p != '\0' && *p != ':'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(GifReader, PaletteReducedToSixBitsAndLoadedAtEveryImage) {
  Bytes file = Header();
  file[13] = 0x80;  // the first entry: 128 64 3, the second: 255 255 255
  file[14] = 0x40;
  file[15] = 0x03;
  ASSERT_EQ(Decode(Join({file, kImage3x2, Data({4, 5}), kImage3x2, Data({4, 5}), kTrailer})),
            GifResult::kTrailer);
  EXPECT_EQ(Calls, (std::vector<std::string>{"place 3x2", "mode", "palette 2", "palette 2"}));
  EXPECT_EQ(Bytes(Palette, Palette + 6), (Bytes{32, 16, 0, 63, 63, 63}));
}

TEST(GifReader, NoGlobalTableLoadsNothingUntilALocalOne) {
  Bytes file = Header();
  file[10] = 0;  // no global table: its six bytes are gone
  file.resize(13);
  const Bytes local = {0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0x80, 0, 0, 0, 0xFC, 0xFC, 0xFC};
  ASSERT_EQ(Decode(Join({file, local, Data({4, 0, 1, 6, 1, 0, 5}), kTrailer})),
            GifResult::kTrailer);
  EXPECT_EQ(Calls, (std::vector<std::string>{"place 3x2", "mode", "palette 0", "palette 2",
                                             "line 0", "line 1"}));
  EXPECT_EQ(Bytes(Palette, Palette + 6), (Bytes{0, 0, 0, 63, 63, 63}));
}

TEST(GifReader, FileErrorInTheHeaderComesBeforeTheModeIsSet) {
  Bytes file = Header();
  file.resize(15);  // the global table cut short
  EXPECT_EQ(Decode(file), GifResult::kReadError);
  EXPECT_EQ(Calls, (std::vector<std::string>{"place 3x2"}));
  EXPECT_EQ(Decode(Header(), 65535, FailingRead), GifResult::kReadError);
  EXPECT_TRUE(Calls.empty());
}

}  // namespace
