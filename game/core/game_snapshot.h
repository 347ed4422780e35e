// SPDX-License-Identifier: MIT
// The game's state written beside every snapshot (STEM.state.json), so that
// replays and tests can compare a run field by field.
#pragma once

#include <string>

namespace vorblix::core {

// The snapshot hook: the state of Game, TopScore, RandomSeed, the screen and
// palette entries 44..254 as JSON.
void WriteGameSnapshot(const std::string& path_stem);

}  // namespace vorblix::core
