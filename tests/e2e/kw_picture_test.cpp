// SPDX-License-Identifier: MIT
// What KW puts on the screen: the mode for the picture's size, the centring,
// palette entry 0 around the picture, clipping, and rows drawn across the
// 64 KB banks of the VESA modes with every window layout the adapter offers.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/e2e/kw_run.h"

namespace {

using kwtest::Fixture;
using kwtest::RunKw;

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack = {0, 0, 0}, kRed = {255, 0, 0}, kLime = {0, 255, 0}, kBlue = {0, 0, 255},
              kWhite = {255, 255, 255}, kYellow = {255, 255, 0};

Rgb At(const support::IndexedImage& image, int x, int y) {
  const uint8_t index = image.at(x, y);
  return {image.palette[index * 3], image.palette[index * 3 + 1], image.palette[index * 3 + 2]};
}

// Shows the fixture with kw and takes a snapshot once it is drawn.
support::IndexedImage Show(const std::string& fixture, const std::string& adapter = "vga") {
  const auto run = RunKw({.args = {"pic"},
                          .keys = "@5 snap pic\n@10 tap Esc\n",
                          .files = {{"pic.gif", Fixture(fixture)}},
                          .env = {{"PCHOST_ADAPTER", adapter}}});
  EXPECT_EQ(run.result.exit_code, 0)
      << fixture << " " << adapter << ": " << run.result.out << run.result.err;
  support::IndexedImage image;
  EXPECT_TRUE(support::ReadIndexedPng(run.Snapshot("pic", ".png"), &image)) << fixture;
  return image;
}

struct Point {
  int x, y;
  Rgb colour;
};

void ExpectPoints(const support::IndexedImage& image, const std::vector<Point>& points,
                  const std::string& what) {
  for (const Point& p : points) {
    EXPECT_EQ(At(image, p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
  }
}

TEST(KwPicture, SmallPictureIsCentredInMode13h) {
  // 100 x 50: red left half, blue right half, lime top left, white bottom
  // right; its palette entry 0 is red, and so is the rest of the screen.
  const auto image = Show("kw_small.gif");
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  ExpectPoints(image,
               {{110, 75, kLime},
                {111, 75, kRed},
                {159, 100, kRed},
                {160, 100, kBlue},
                {209, 124, kWhite},
                {208, 124, kBlue},
                {0, 0, kRed},
                {319, 199, kRed},
                {210, 124, kRed}},
               "100 x 50");
  EXPECT_EQ(image.at(0, 0), 0);
}

TEST(KwPicture, EachSizeGetsItsMode) {
  struct Case {
    const char* fixture;
    const char* what;
    int width, height;  // the mode's
    std::vector<Point> points;
  };
  const Case cases[] = {
      // 321 x 200: mode 101h, offsets 159, 140.
      {"kw_wide.gif",
       "321 x 200",
       640,
       480,
       {{159, 140, kRed},
        {479, 339, kLime},
        {159, 240, kBlue},
        {479, 240, kBlue},
        {158, 240, kBlack},
        {480, 240, kBlack}}},
      // 641 x 480: mode 103h, offsets 79, 60.
      {"kw_641.gif", "641 x 480", 800, 600, {{79, 60, kRed}, {719, 539, kLime}, {78, 60, kBlack}}},
      // 1025 x 769: mode 105h from the top left corner, clipped at the right
      // and bottom edges (the yellow pixel at 1024,0 must not wrap to 0,1).
      {"kw_huge.gif",
       "1025 x 769",
       1024,
       768,
       {{1023, 767, kRed},
        {1023, 63, kWhite},
        {0, 64, kBlue},
        {0, 1, kBlack},
        {0, 0, kBlack},
        {1022, 767, kBlack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = Show(c.fixture);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    ExpectPoints(image, c.points, c.what);
  }
}

TEST(KwPicture, RowsCrossTheBankBoundaryWithEveryWindowLayout) {
  // 640 x 480 (mode 101h): row 102 spans bytes 65,280 to 65,919, so the
  // window moves at its pixel 256. Row 102 is red to x = 254, blue at 255,
  // lime from 256, white at 639; all else black but a yellow 0,479.
  for (const char* adapter :
       {"vga", "gran=64,size=64,win=A", "gran=4,size=64,win=A", "gran=16,size=64,win=B",
        "gran=1,size=64,win=B", "gran=4,size=64,win=B"}) {
    const auto image = Show("kw_bank.gif", adapter);
    ASSERT_EQ(image.width, 640) << adapter;
    ExpectPoints(image,
                 {{0, 102, kRed},
                  {254, 102, kRed},
                  {255, 102, kBlue},
                  {256, 102, kLime},
                  {638, 102, kLime},
                  {639, 102, kWhite},
                  {0, 0, kBlack},
                  {255, 0, kBlack},
                  {256, 0, kBlack},
                  {383, 0, kBlack},
                  {0, 101, kBlack},
                  {0, 103, kBlack},
                  {0, 479, kYellow}},
                 adapter);
  }
  // Mode 105h: row 64 starts exactly on a bank, row 63 ends just before it.
  for (const char* adapter : {"gran=4,size=64,win=A", "gran=16,size=64,win=B"}) {
    const auto image = Show("kw_huge.gif", adapter);
    ExpectPoints(image, {{1023, 63, kWhite}, {0, 64, kBlue}, {1023, 767, kRed}, {0, 0, kBlack}},
                 adapter);
  }
}

}  // namespace
