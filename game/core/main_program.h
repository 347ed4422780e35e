// SPDX-License-Identifier: MIT
// The main program's globals and entry point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorblix::core {

extern bool SlowMode;  // the D switch: 9 ms more per frame
extern uint8_t SavedVideoMode;
extern bool QuitRequested;
extern std::string ScoreFileName;  // at most 255 characters
extern bool FirstGame;

// The start-up line on the console, repeated on the exit screen (at most 78
// characters so that it fits between the banner frame's sides).
inline constexpr std::string_view kBanner =
    "VORBLIX version 1.2 - colour blocks for the VGA, from the Vorblix team";

// The whole program: start-up, the games, the ending. Never returns.
[[noreturn]] void RunVorblix();

}  // namespace vorblix::core
