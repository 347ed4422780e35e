// SPDX-License-Identifier: MIT
// The game's files as the tests lay them out: the program copied into a
// run's folder, and a stored table it never wrote.
#pragma once

#include <string>

namespace support {

// Copies the built vorblix into `dir` as VORBLIX.EXE, so that its score
// file is VORBLIX.HIS beside it whatever the folder's own name holds; the
// copy's path.
std::string PlaceGame(const std::string& dir);

// A stored table the game never wrote: scrambled nonsense for the names
// (up to 80 characters of any code, far wider than a row) and -1 for every
// score, the four bytes of each score being the only plain part of an
// entry. The 0 points of any game beat it.
std::string GarbledTableOfMinusOnes();

}  // namespace support
