// SPDX-License-Identifier: MIT
#include "tests/support/game_files.h"

#include "tests/support/files.h"
#include "tests/support/run_program.h"

namespace support {

// Places the built program in a run's folder, and makes up a score table of 12 entries, 85 bytes
// each.
std::string PlaceGame(const std::string& dir) {
  const std::string copy = dir + "/VORBLIX.EXE";
  CopyProgram(BuiltProgram("vorblix"), copy);
  return copy;
}

std::string GarbledTableOfMinusOnes() {
  std::string file;
  for (int i = 0; i < 12; ++i) {
    for (int p = 0; p < 81; ++p) file += static_cast<char>((i * 131 + p * 7 + 3) & 0xFF);
    // Four 0xFF bytes read as -1 in a signed 32-bit integer.
    file += std::string(4, '\xFF');
  }
  return file;
}

}  // namespace support
