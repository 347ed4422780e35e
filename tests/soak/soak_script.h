// SPDX-License-Identifier: MIT
// Random key scripts for the soak runs of the game: a seeded generator that
// plays a few games blind (arrows held, drops, pauses, raw bytes, names typed,
// the table answered) with snapshots at frequent ticks.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

struct SoakScript {
  std::string keys;       // the key script
  std::string clock;      // PCHOST_CLOCK, HH:MM:SS.hh
  bool slow = false;      // run with the -d switch
  int planned_games = 0;  // games the script means to play
  // The script stops in the middle of a game instead of ending the program:
  // the run is expected to end with "key script exhausted" (exit code 124).
  bool abandoned = false;
  int snaps = 0;  // snapshots named s0000, s0001, ... in tick order
};

// The same seed gives the same script.
SoakScript MakeSoakScript(uint64_t seed);

// The name of snapshot i of a soak script.
std::string SnapName(int i);

}  // namespace soak
