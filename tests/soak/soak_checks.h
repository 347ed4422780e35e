// SPDX-License-Identifier: MIT
// What must hold in every state the game writes beside a snapshot, and
// across the snapshots of one run: the board's walls and cell values, the
// score counters, the order of the high-score table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/state_json.h"

namespace soak {

// Follows the games of one run through its snapshots.
struct GameTrack {
  bool in_game = false;
  int64_t last_score = 0;
  int64_t last_removed = 0;  // RemovedTotal, which counts across games
  int games = 0;             // games seen starting
};

// Appends one line per broken rule to *problems, each starting with where.
void CheckState(const support::json::Value& state, const std::string& where, GameTrack* track,
                std::vector<std::string>* problems);

// A name of the table as the state file's text reads back through the
// test's JSON reader: printable bytes as they are, others as u00xx.
std::string NameAsStateText(const uint8_t* name_block);

}  // namespace soak
