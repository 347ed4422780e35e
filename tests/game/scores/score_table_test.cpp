// SPDX-License-Identifier: MIT
// The table in memory: which scores enter and where, and the geometry of a
// table row (score position, dot leaders, how much of a long name is drawn).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "game/graphics/font.h"
#include "game/scores/score_table.h"
#include "game/scores/table_layout.h"

namespace vorblix::scores {
namespace {

using Scores = std::array<int32_t, HighScoreCount>;

void SetTable(const Scores& scores) {
  ResetHighScores();
  for (int i = 0; i < HighScoreCount; ++i) {
    InsertHighScore("E" + std::to_string(i), scores[i]);
  }
}

TEST(HighScoreTable, WhichScoresEnterAndWhere) {
  const Scores steps = {1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
  const Scores ties = {500, 300, 300, 300, 100, 90, 80, 70, 60, 50, 40, 30};
  const Scores zeros = {};
  const Scores negative = {-1, -1, -2, -2, -3, -3, -3, -4, -4, -5, -5, -5};
  struct Case {
    const char* what;
    Scores table;
    int32_t score;
    int position;  // -1: does not enter
    Scores after;
  };
  const Case cases[] = {
      {"equal to entry 11", steps, 100, -1, steps},
      {"one point more pushes entry 11 out",
       steps,
       101,
       11,
       {1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}},
      {"a new best",
       steps,
       5000,
       0,
       {5000, 1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200}},
      {"equal scores: the later one goes below",
       ties,
       300,
       4,
       {500, 300, 300, 300, 300, 100, 90, 80, 70, 60, 50, 40}},
      {"default table, score 0", zeros, 0, -1, zeros},
      {"default table, score 1", zeros, 1, 0, {1}},
      {"negative entry 11", negative, -5, -1, negative},
      {"negative, one more", negative, -4, 9, {-1, -1, -2, -2, -3, -3, -3, -4, -4, -4, -5, -5}},
  };
  for (const Case& c : cases) {
    // Insert as the game does it after every game, to a table in order.
    ResetHighScores();
    for (int i = 0; i < HighScoreCount; ++i) HighScores[i] = c.table[i];
    ASSERT_EQ(ScoreQualifies(c.score), c.position >= 0) << c.what;
    if (c.position < 0) continue;
    EXPECT_EQ(InsertHighScore("NEW", c.score), c.position) << c.what;
    for (int i = 0; i < HighScoreCount; ++i)
      EXPECT_EQ(HighScores[i], c.after[i]) << c.what << " " << i;
    EXPECT_EQ(HighName(c.position), "NEW") << c.what;
  }
}

TEST(HighScoreTable, NamesMoveWithTheirScoresAndTheLastOneIsLost) {
  SetTable({1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  ASSERT_EQ(HighName(11), "E11");
  EXPECT_EQ(InsertHighScore(std::string(100, 'N'), 1050), 2);
  EXPECT_EQ(HighName(1), "E1");
  EXPECT_EQ(HighName(2), std::string(80, 'N'));  // cut to 80 characters
  EXPECT_EQ(HighName(3), "E2");
  EXPECT_EQ(HighName(11), "E10");
  EXPECT_EQ(InsertHighScore("", 2000), 0);
  EXPECT_EQ(HighName(0), "");
  EXPECT_EQ(HighName(1), "E0");
}

TEST(TableRow, ScoreIsRightAlignedAndDotLeadersFillTheGap) {
  EXPECT_EQ(ScoreX("1234"), 267);
  EXPECT_EQ(ScoreX("0"), 288);
  EXPECT_EQ(ScoreX("-2147483648"), 218);
  struct Case {
    int16_t name_end, score_x;
    int16_t first;  // when count > 0
    int16_t count;
  };
  const Case cases[] = {
      {80, 267, 87, 35},                     // dots at 87, 92, ..., 257
      {24, 288, 32, 50},                     // an empty name, score 0
      {262, 274, 267, 1},                    // the last place for a dot: score x - 7
      {263, 274, 0, 0},   {256, 267, 0, 0},  // ends beyond score x - 12: no dots
      {300, 218, 0, 0},
  };
  for (const Case& c : cases) {
    const DotLeaders dots = DotLeadersBetween(c.name_end, c.score_x);
    EXPECT_EQ(dots.count, c.count) << c.name_end << " " << c.score_x;
    if (c.count > 0) {
      EXPECT_EQ(dots.first, c.first) << c.name_end << " " << c.score_x;
    }
  }
}

TEST(TableRow, LongNamesAreDrawnOnlyAsFarAsTheyFitBeforeTheScore) {
  graphics::SelectFont(graphics::FontBlob.data());
  struct Case {
    std::string name;
    int16_t score_x;
    size_t drawn;
  };
  const Case cases[] = {
      {"ANN LEE", 267, 7},
      {std::string(80, 'W'), 119, 10},  // W is 9 wide: 10 end at 114, 5 before the score
      {std::string(80, 'W'), 267, 26},
      {std::string(80, ' '), 267, 59},                      // a space advances 4
      {std::string(80, static_cast<char>(0x80)), 267, 34},  // the hollow box, 7
      {"AB\bC", 267, 4},                                    // back 3, still right of x 24
      {"\bABC", 267, 0},                                    // would start left of the name
      {"A\b\b\b", 267, 3},
      {"", 218, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingNameLength(c.name, c.score_x), c.drawn) << c.name.size() << " " << c.score_x;
  }
}

TEST(NameEntry, OnlyTheseCharactersEnterAName) {
  constexpr std::string_view kAllowed = " ',-./0123456789;ABCDEFGHIJKLMNOPQRSTUVWXYZ[]";
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    EXPECT_EQ(NameCharAllowed(ch), kAllowed.find(ch) != std::string_view::npos) << c;
  }
}

}  // namespace
}  // namespace vorblix::scores
