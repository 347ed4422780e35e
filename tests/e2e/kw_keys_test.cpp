// SPDX-License-Identifier: MIT
// The configured copies end with the code of the first accepted key; every
// other key is ignored, the keyboard test shows each key's codes, and the
// keyboard is drained before the run ends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/e2e/kw_run.h"

namespace {

using kwtest::Fixture;
using kwtest::RunKw;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

kwtest::KwRun ShowSmall(const std::string& program, const std::string& keys) {
  return RunKw({.args = {"menu"},
                .keys = keys,
                .files = {{"menu.gif", Fixture("kw_small.gif")}},
                .program = program});
}

TEST(KwKeys, EachCopyAcceptsItsKeys) {
  // The key goes down at tick 10, Esc at tick 60: an accepted key ends the
  // run with its code (the Esc is then drained); an ignored one leaves the
  // run to the Esc, code 0. Setup lines come before tick 10.
  const struct {
    const char* copy;
    const char* keys;
    int code;
  } cases[] = {
      {"kw1", "@10 tap 1", 1},
      {"kw1", "@10 tap 8", 8},
      {"kw1", "@10 tap 9", 0},
      {"kw1", "@10 tap 0", 0},  // "0" never
      {"kw1", "@10 tap Enter", 9},
      {"kw1", "@10 tap Space", 10},
      {"kw1", "@10 tap F1", 0},  // no character code
      {"kw1", "@10 tap Left", 0},
      {"kw1", "@10 tap A", 0},
      {"kw1", "@10 tap KP5", 5},                  // Num Lock on, as the BIOS starts: "5"
      {"kw1", "@5 tap NumLock\n@10 tap KP5", 0},  // Num Lock off: no character code
      {"kw1", "@5 press LShift\n@10 tap 1\n@15 release LShift", 0},  // "!"
      {"kw1", "@10 tap Esc", 0},
      {"kw2", "@10 tap 9", 9},
      {"kw2", "@10 tap Enter", 0},
      {"kw2", "@10 tap Space", 0},
      {"kw3", "@10 tap 3", 3},
      {"kw3", "@10 tap 4", 0},
      {"kw3", "@10 tap 4\n@20 tap 2", 2},  // an ignored key leaves the wait going
      {"kw4", "@10 tap 2", 2},
      {"kw4", "@10 tap 3", 0},
      {"kw4", "@10 tap Enter", 3},
      {"kw4", "@10 tap Space", 4},
      {"kw5", "@10 tap 1", 0},
      {"kw5", "@10 tap Enter", 1},
      {"kw5", "@10 tap Space", 2},
      {"kw6", "@10 tap 1", 0},
      {"kw6", "@10 tap Enter", 0},
      {"kw6", "@10 tap Space\n@20 tap 9\n@30 tap Esc", 0},
      {"kw7", "@10 tap 9", 9},
      {"kw7", "@10 tap Enter", 10},
      {"kw7", "@10 tap Space", 11},
      {"kw8", "@10 tap 2", 2},
      {"kw8", "@10 tap 3", 0},
      {"kw", "@10 tap Space", 10},  // the unconfigured program: configuration 1
  };
  for (const auto& c : cases) {
    const auto run = ShowSmall(c.copy, std::string(c.keys) + "\n@60 tap Esc\n");
    EXPECT_EQ(run.result.exit_code, c.code) << c.copy << ": " << c.keys;
    EXPECT_EQ(run.result.out, "") << c.copy << ": " << c.keys;
  }
}

TEST(KwKeys, KeyTypedBeforeThePictureCounts) {
  // Typed at tick 0, while the picture is being drawn: waiting in the queue.
  const auto run = ShowSmall("kw3", "@0 tap 3\n");
  EXPECT_EQ(run.result.exit_code, 3);
}

TEST(KwKeys, KeyboardTestShowsEachKeyUntilEsc) {
  const std::string heading = "\r\nTest de clavier:\r\n";
  const auto run = RunKw({.args = {"&", "menu"},
                          .keys = "@5 tap A\n@10 tap Enter\n@15 tap F1\n@20 tap Esc\n"
                                  "@30 snap shown\n@40 tap 2\n",
                          .files = {{"menu.gif", Fixture("kw_small.gif")}},
                          .program = "kw8"});
  EXPECT_EQ(run.result.out,
            heading + "AL=97,AH=30" + heading + "AL=13,AH=28" + heading + "AL=0,AH=59" + heading);
  // Then the picture, named without the "&", and the choice.
  EXPECT_TRUE(Exists(run.Snapshot("shown", ".png")));
  EXPECT_EQ(run.result.exit_code, 2);
}

TEST(KwKeys, CloseDuringTheKeyboardTestEndsKwAsAtThePicture) {
  const std::string heading = "\r\nTest de clavier:\r\n";
  const auto run = RunKw({.args = {"&", "menu"},
                          .keys = "@5 tap A\n@10 close\n@20 snap after\n@30 tap 2\n",
                          .files = {{"menu.gif", Fixture("kw_small.gif")}},
                          .program = "kw8"});
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_EQ(run.result.out, heading + "AL=97,AH=30" + heading);
  // The picture never came: the snapshot is of the text screen.
  EXPECT_TRUE(Exists(run.Snapshot("after", ".txt")));
  EXPECT_FALSE(Exists(run.Snapshot("after", ".png")));
}

TEST(KwKeys, KeyboardTestAloneEndsWithTheMissingPicture) {
  const auto run = RunKw({.args = {"&"}, .keys = "@5 tap Esc\n@10 tap Esc\n", .program = "kw8"});
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_EQ(run.result.out.rfind("\r\nTest de clavier:\r\n.gif  \r\n", 0), 0u) << run.result.out;
}

TEST(KwKeys, DrainWaitsForTenQuietTicksAfterTheLastKey) {
  // Ten BIOS tick changes (18.2 a second) take 9 to 10 periods of 54.9 ms,
  // 34.6 to 38.4 retrace ticks: still running 34 ticks after the last key,
  // gone 39 ticks after it. Keys during the drain restart it and change
  // nothing of the exit code.
  const auto run = ShowSmall("kw3",
                             "@10 tap 1\n"
                             "@30 tap 2\n@50 tap Esc\n@70 tap 3\n"
                             "@104 snap running\n@109 snap ended\n");
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_TRUE(Exists(run.Snapshot("running", ".txt")));
  EXPECT_FALSE(Exists(run.Snapshot("ended", ".txt")));
  EXPECT_FALSE(Exists(run.Snapshot("ended", ".png")));
}

TEST(KwKeys, DrainWithoutKeysIsTenTicks) {
  const auto run = ShowSmall("kw3", "@10 tap 1\n@44 snap running\n@49 snap ended\n");
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_TRUE(Exists(run.Snapshot("running", ".txt")));
  EXPECT_FALSE(Exists(run.Snapshot("ended", ".txt")));
}

TEST(KwKeys, MessageScreenDrainsTheKeysTypedBeforeIt) {
  // The usage screen takes the first key; the others are drained, and the
  // run ends only once they stop.
  const auto run =
      RunKw({.args = {}, .keys = "@5 type abc\n@8 tap 1\n@42 snap running\n@47 snap ended\n"});
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_TRUE(Exists(run.Snapshot("running", ".txt")));
  EXPECT_FALSE(Exists(run.Snapshot("ended", ".txt")));
}

}  // namespace
