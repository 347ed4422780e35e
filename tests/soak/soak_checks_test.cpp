// SPDX-License-Identifier: MIT
// The soak's checks must flag each broken rule and pass a sound state:
// a fresh board and a board in play, then one fault at a time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/soak/soak_checks.h"

namespace soak {
namespace {

using support::json::Value;

// Runs the soak's checks on states built by hand, with no game running. SoundState puts together a
// state that breaks no rule, the tests alter copies of it, and Check returns the problems
// CheckState finds. The tests ask whether that list is empty and how many games the track counted,
// not how a problem is worded. What a state is compared with depends on the track: a fresh one
// judges it alone, a reused one as the next snapshot of a run. The last test covers the name
// conversion by itself.
Value Number(int64_t n) {
  Value v;
  v.kind = Value::Kind::kNumber;
  v.number = n;
  return v;
}

Value Flag(bool b) {
  Value v;
  v.kind = Value::Kind::kBool;
  v.boolean = b;
  return v;
}

Value Text(const std::string& s) {
  Value v;
  v.kind = Value::Kind::kString;
  v.text = s;
  return v;
}

// A game in play at level 2: walls, a few blocks, one of them marked.
Value SoundState() {
  Value state;
  state.kind = Value::Kind::kObject;
  state.fields["screen"] = Text("playing");
  Value cells;
  cells.kind = Value::Kind::kArray;
  for (int r = 0; r < 14; ++r) {
    Value row;
    row.kind = Value::Kind::kArray;
    for (int c = 0; c < 11; ++c) {
      // The floor stops at column 8; columns 9 and 10 stay 0 in every row, as CheckBoard demands.
      const bool wall = c <= 8 && (c == 0 || c == 8 || r == 13);
      row.items.push_back(Number(wall ? 255 : 0));
    }
    cells.items.push_back(row);
  }
  // 40 and 1 are the ends of the plain range and 129 is the lowest marked value, so the sound
  // state also tests those limits.
  cells.items[12].items[1] = Number(40);
  cells.items[12].items[2] = Number(129);
  cells.items[11].items[7] = Number(1);
  state.fields["Cells"] = cells;
  // TopScore has to equal the first table entry, 900, while the screen is "playing".
  const std::pair<const char*, int64_t> numbers[] = {
      {"Score", 300},    {"PendingScore", 200}, {"Level", 2}, {"LevelCount", 5},
      {"TopScore", 900}, {"Columns", 7},        {"Rows", 12}, {"RemovedTotal", 250}};
  for (const auto& [name, value] : numbers) state.fields[name] = Number(value);
  // Must be false while the 129 is on the board.
  state.fields["BlockActive"] = Flag(false);
  state.fields["Settling"] = Flag(false);
  state.fields["GameOver"] = Flag(false);
  Value table;
  table.kind = Value::Kind::kArray;
  for (int i = 0; i < 12; ++i) {
    Value entry;
    entry.kind = Value::Kind::kObject;
    entry.fields["name"] = Text("Empty");
    // Eleven equal scores after the 900 are in order; a 1 at entry 5 would stand above the 0
    // before it.
    entry.fields["score"] = Number(i == 0 ? 900 : 0);
    table.items.push_back(entry);
  }
  state.fields["high_scores"] = table;
  return state;
}

// Takes the column first, though the grid is stored by rows. The reference points into state, so
// assigning to it changes the board.
Value& Cell(Value& state, int c, int r) {
  return state.fields["Cells"].items[r].items[c];
}

std::vector<std::string> Check(const Value& state, GameTrack* track) {
  std::vector<std::string> problems;
  CheckState(state, "here", track, &problems);
  return problems;
}

TEST(SoakChecks, SoundStatePasses) {
  GameTrack track;
  EXPECT_TRUE(Check(SoundState(), &track).empty());
  Value over = SoundState();
  // A block in the entry row passes only because GameOver is set below.
  Cell(over, 4, 0) = Number(3);
  over.fields["GameOver"] = Flag(true);
  over.fields["screen"] = Text("gameover");
  EXPECT_TRUE(Check(over, &track).empty());
  // Still one game: "gameover" counts as a game screen, so the second check does not open another.
  EXPECT_EQ(track.games, 1);
}

TEST(SoakChecks, EachBrokenRuleIsReported) {
  const std::vector<std::pair<const char*, std::function<void(Value&)>>> faults = {
      {"left wall", [](Value& s) { Cell(s, 0, 5) = Number(0); }},
      {"right wall", [](Value& s) { Cell(s, 8, 0) = Number(7); }},
      {"floor", [](Value& s) { Cell(s, 4, 13) = Number(129); }},
      {"column 9", [](Value& s) { Cell(s, 9, 3) = Number(255); }},
      {"column 10", [](Value& s) { Cell(s, 10, 13) = Number(1); }},
      {"colour 41", [](Value& s) { Cell(s, 3, 6) = Number(41); }},
      {"marked 169", [](Value& s) { Cell(s, 3, 6) = Number(169); }},
      {"128", [](Value& s) { Cell(s, 3, 6) = Number(128); }},
      {"wall inside", [](Value& s) { Cell(s, 3, 6) = Number(255); }},
      {"short row", [](Value& s) { s.fields["Cells"].items[2].items.pop_back(); }},
      {"pending below 0", [](Value& s) { s.fields["PendingScore"] = Number(-1); }},
      {"level 0", [](Value& s) { s.fields["Level"] = Number(0); }},
      {"score below 0", [](Value& s) { s.fields["Score"] = Number(-5); }},
      {"table order",
       [](Value& s) { s.fields["high_scores"].items[5].fields["score"] = Number(1); }},
      {"top score", [](Value& s) { s.fields["TopScore"] = Number(899); }},
      {"active while marked", [](Value& s) { s.fields["BlockActive"] = Flag(true); }},
      {"entry row in play", [](Value& s) { Cell(s, 4, 0) = Number(3); }},
      {"no state", [](Value& s) { s = Value{}; }},
  };
  for (const auto& [what, fault] : faults) {
    // Each fault gets a new state and track, so no earlier fault can cause the report.
    Value state = SoundState();
    fault(state);
    GameTrack track;
    EXPECT_FALSE(Check(state, &track).empty()) << what;
  }
}

TEST(SoakChecks, ScoreMayOnlyFallWhenANewGameStarts) {
  GameTrack track;
  Value state = SoundState();
  ASSERT_TRUE(Check(state, &track).empty());
  // Level stays at 2, so the fall from 300 cannot pass as a new game.
  state.fields["Score"] = Number(200);
  EXPECT_FALSE(Check(state, &track).empty());  // fell within the game

  // A game that ended and was followed by the next one between two
  // snapshots: level 1 with only the blocks removed since then.
  track = GameTrack{};
  state = SoundState();
  ASSERT_TRUE(Check(state, &track).empty());
  state.fields["Level"] = Number(1);
  state.fields["LevelCount"] = Number(3);
  state.fields["Score"] = Number(100);
  state.fields["RemovedTotal"] = Number(252);
  EXPECT_FALSE(Check(state, &track).empty());  // 3 blocks of the new game, only 2 removed
  // The check above moved the track to score 100 and 252 removed; a new track must see the sound
  // state again to restore 300 and 250.
  track = GameTrack{};
  ASSERT_TRUE(Check(SoundState(), &track).empty());
  // 253 - 250 = 3 now covers the LevelCount of 3, so the fall counts as the second game.
  state.fields["RemovedTotal"] = Number(253);
  EXPECT_TRUE(Check(state, &track).empty());
  EXPECT_EQ(track.games, 2);
  // The score stays at 100, so only the removed count can be at fault.
  state.fields["RemovedTotal"] = Number(0);
  EXPECT_FALSE(Check(state, &track).empty());  // the run's count fell

  track = GameTrack{};
  state = SoundState();
  ASSERT_TRUE(Check(state, &track).empty());
  // Leaving the game screens closes the game in the track.
  state.fields["screen"] = Text("table");
  ASSERT_TRUE(Check(state, &track).empty());
  state.fields["screen"] = Text("playing");
  // Level is still 2, so this passes because the return to "playing" opens a game with 0 as its
  // baseline.
  state.fields["Score"] = Number(0);
  EXPECT_TRUE(Check(state, &track).empty());  // the next game
  EXPECT_EQ(track.games, 2);
}

TEST(SoakChecks, NamesReadBackAsTheStateFileWritesThem) {
  const uint8_t plain[81] = {3, 'A', '"', 'z'};
  EXPECT_EQ(NameAsStateText(plain), "A\"z");
  // One byte below and one above the printable range; 0xE9 splits into the digits e and 9.
  const uint8_t odd[81] = {2, 0x07, 0xE9};
  EXPECT_EQ(NameAsStateText(odd), "u0007u00e9");
  uint8_t long_name[81];
  // The length byte claims 200, but the array ends at index 80, the last one the cut allows.
  long_name[0] = 200;
  for (int i = 1; i <= 80; ++i) long_name[i] = 'N';
  EXPECT_EQ(NameAsStateText(long_name), std::string(80, 'N'));
}

}  // namespace
}  // namespace soak
