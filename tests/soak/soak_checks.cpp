// SPDX-License-Identifier: MIT
// The soak's invariants, checked on the parsed state files.
#include "tests/soak/soak_checks.h"

#include <string_view>

namespace soak {

namespace {

using support::json::Value;

// Tests one parsed state file against the rules of the board, the counters and the high-score
// table, and appends a line of text to the caller's list for each breach it finds. CheckState
// leads: it stops early when the state is no object or a counter is missing, passes the cells to
// CheckBoard, then judges table and scores. Rules that span snapshots rest on the caller's
// GameTrack, so one track must see a run's snapshots in the order they were taken. The name
// conversion at the end uses none of this.
constexpr int kRows = 14, kColumns = 11;
// Columns 1 to 7 are the well between the walls; 9 and 10 lie beyond the right wall and must hold
// 0.
constexpr int kWallLeft = 0, kWallRight = 8, kFloor = 13;

bool IsNumber(const Value& v) {
  return v.kind == Value::Kind::kNumber;
}

// The ranges lie 128 apart, so 129 is 1 marked and 168 is 40 marked; 41, 128 and 255 fail.
bool LegalBlock(int64_t v) {
  return v == 0 || (v >= 1 && v <= 40) || (v >= 129 && v <= 168);
}

// Screens on which a game is running (or just ended, before the table).
bool GameScreen(std::string_view screen) {
  return screen == "instructions" || screen == "playing" || screen == "paused" ||
         screen == "gameover";
}

void CheckBoard(const Value& cells, const std::string& where, std::vector<std::string>* problems) {
  // A wrong row count ends the check because the loop indexes 14 rows; a wrong row length skips
  // just that row.
  if (cells.items.size() != kRows) {
    problems->push_back(where + ": Cells has " + std::to_string(cells.items.size()) + " rows");
    return;
  }
  for (int r = 0; r < kRows; ++r) {
    const Value& row = cells.items[r];
    if (row.items.size() != kColumns) {
      problems->push_back(where + ": Cells row " + std::to_string(r) + " has " +
                          std::to_string(row.items.size()) + " cells");
      continue;
    }
    for (int c = 0; c < kColumns; ++c) {
      const int64_t v = row.items[c].number;
      const bool wall = c <= kWallRight && (c == kWallLeft || c == kWallRight || r == kFloor);
      // The order counts: a non-number fails first, and the columns past the wall are settled
      // before the floor, so (10, 13) must be 0, not 255.
      const bool ok = !IsNumber(row.items[c]) ? false
                      : c > kWallRight        ? v == 0
                      : wall                  ? v == 255
                                              : LegalBlock(v);
      if (!ok) {
        problems->push_back(where + ": cell (" + std::to_string(c) + ", " + std::to_string(r) +
                            ") holds " + support::json::Show(row.items[c]));
      }
    }
  }
}

}  // namespace

void CheckState(const Value& state, const std::string& where, GameTrack* track,
                std::vector<std::string>* problems) {
  auto fail = [&](const std::string& what) { problems->push_back(where + ": " + what); };
  // The early returns leave track untouched, so the next snapshot is compared with the last one
  // that got through.
  if (state.kind != Value::Kind::kObject) return fail("no state");
  const std::string screen = state["screen"].text;
  const Value& score = state["Score"];
  const char* const numbers[] = {"Score",    "PendingScore", "Level", "LevelCount",
                                 "TopScore", "Columns",      "Rows",  "RemovedTotal"};
  for (const char* name : numbers) {
    if (!IsNumber(state[name])) return fail(std::string(name) + " missing");
  }

  // Before the first game is set up the record is still all zeros.
  const bool set_up = state["Columns"].number != 0;
  if (set_up) {
    CheckBoard(state["Cells"], where, problems);
    if (state["Columns"].number != 7 || state["Rows"].number != 12) fail("well is not 7 x 12");
    if (state["Level"].number < 1) fail("Level " + support::json::Show(state["Level"]));
    if (state["PendingScore"].number < 0) {
      fail("PendingScore " + support::json::Show(state["PendingScore"]));
    }
    if (score.number < 0) fail("Score " + support::json::Show(score));
    if (state["LevelCount"].number < 0)
      fail("LevelCount " + support::json::Show(state["LevelCount"]));
    // Marked cells and sliding blocks keep the player's block away.
    bool marked = false, entry_row = false;
    const Value& cells = state["Cells"];
    // Bounds come from the data, since CheckBoard reports a grid of the wrong size but does not
    // stop this loop.
    for (size_t r = 0; r < cells.items.size(); ++r) {
      for (size_t c = 1; c <= 7 && c < cells.items[r].items.size(); ++c) {
        const int64_t v = cells.items[r].items[c].number;
        // The scan includes the floor row, whose 255 is not a mark.
        if (v > 128 && v != 255) marked = true;
        if (r == 0 && v != 0) entry_row = true;
      }
    }
    if ((marked || state["Settling"].boolean) && state["BlockActive"].boolean) {
      fail("BlockActive while blocks are marked or settling");
    }
    if (entry_row && !state["GameOver"].boolean) fail("a block in the entry row before game over");
  }

  const Value& table = state["high_scores"];
  if (table.items.size() != 12) {
    fail("high_scores has " + std::to_string(table.items.size()) + " entries");
  } else {
    for (size_t i = 0; i < table.items.size(); ++i) {
      // Equal neighbours pass; only a rise breaks the order.
      if (i > 0 && table.items[i].fields.count("score") &&
          table.items[i]["score"].number > table.items[i - 1]["score"].number) {
        fail("high score " + std::to_string(i) + " above the one before");
      }
    }
  }

  if (GameScreen(screen)) {
    // A game's first snapshot sets its own baseline, so a new game's 0 is not held against the old
    // score.
    if (!track->in_game) {
      track->in_game = true;
      track->last_score = score.number;
      ++track->games;
    }
    if (screen != "instructions" && table.items.size() == 12 &&
        state["TopScore"].number != table.items[0]["score"].number) {
      fail("TopScore " + support::json::Show(state["TopScore"]) + " is not the table's best");
    }
  }
  const int64_t removed = state["RemovedTotal"].number;
  if (removed < track->last_removed) {
    fail("RemovedTotal fell from " + std::to_string(track->last_removed) + " to " +
         std::to_string(removed));
  }
  if (track->in_game && score.number < track->last_score) {
    // A whole game end, name entry and table can pass between two
    // snapshots. The next game then is at level 1 with no more blocks
    // removed in it than since the last snapshot (a level takes 105).
    const bool next_game =
        state["Level"].number == 1 && state["LevelCount"].number <= removed - track->last_removed;
    // With last_removed at 250 and LevelCount at 3, a removed of 253 fits a new game; 252 does
    // not, and the fall is reported.
    if (next_game) {
      ++track->games;
    } else {
      fail("Score fell from " + std::to_string(track->last_score) + " to " +
           std::to_string(score.number));
    }
  }
  // Must follow the test above, which needs the difference from the previous snapshot.
  track->last_removed = removed;
  if (track->in_game) {
    track->last_score = score.number;
    // Cleared last, so the first snapshot after the game screens still has its score compared with
    // the game's.
    if (!GameScreen(screen)) track->in_game = false;
  }
}

std::string NameAsStateText(const uint8_t* name_block) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // Byte 0 is the length; cutting it to 80 keeps reads within 81 bytes.
  const int length = name_block[0] > 80 ? 80 : name_block[0];
  for (int i = 1; i <= length; ++i) {
    const uint8_t ch = name_block[i];
    if (ch >= 0x20 && ch < 0x7F) {
      text += static_cast<char>(ch);
    } else {
      text += "u00";
      text += kHex[ch >> 4];
      text += kHex[ch & 15];
    }
  }
  return text;
}

}  // namespace soak
