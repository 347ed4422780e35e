// SPDX-License-Identifier: MIT
// A headless run loads only what it uses: never SDL (the window's module),
// and libpng and zlib (the PNG module) only once it writes a picture, as the
// dynamic loader reports the files it opens.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/kw_run.h"

namespace {

using kwtest::Fixture;
using kwtest::RunKw;

struct Case {
  const char* keys;
  bool loads_png;
};

TEST(HeadlessLibraries, OnlyWhatTheRunUses) {
  if (!MODULES) GTEST_SKIP() << "a build without modules links SDL and libpng in";
  for (const Case& c : {Case{"@5 tap Esc\n", false}, Case{"@5 snap pic\n@10 tap Esc\n", true}}) {
    const auto run = RunKw({.args = {"pic"},
                            .keys = c.keys,
                            .files = {{"pic.gif", Fixture("kw_small.gif")}},
                            .env = {{"LD_DEBUG", "files"}}});
    const std::string& loaded = run.result.err;
    ASSERT_EQ(run.result.exit_code, 0) << c.keys << run.result.out << loaded;
    for (const char* file : {"pc_window.so", "libSDL2"}) {
      EXPECT_EQ(loaded.find(file), std::string::npos) << c.keys << "loads " << file;
    }
    for (const char* file : {"pc_png.so", "libpng", "libz."}) {
      EXPECT_EQ(loaded.find(file) != std::string::npos, c.loads_png) << c.keys << file;
    }
    if (STATIC_RUNTIME) {
      EXPECT_EQ(loaded.find("libstdc++"), std::string::npos) << c.keys;
    }
    if (c.loads_png) {
      support::IndexedImage image;
      EXPECT_TRUE(support::ReadIndexedPng(run.Snapshot("pic", ".png"), &image));
    }
  }
}

}  // namespace
