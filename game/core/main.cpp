// SPDX-License-Identifier: MIT
// VORBLIX's entry point: start the PC it runs on, then the game.
#include <cstdio>
#include <exception>

#include "game/core/main_program.h"
#include "game/core/usage.h"
#include "pc/power.h"
#include "pc/start.h"

int main(int argc, char** argv) {
  if (const int code = vorblix::core::AnswerHelp(argc, argv); code >= 0) return code;
  // A gamepad plays as the keys do: slide, drop, pause, end.
  pc::Start(argc, argv,
            {.title = "VORBLIX",
             .fullscreen = false,
             .gamepad = {.a = "Space",
                         .b = "Esc",
                         .back = "Esc",
                         .start = "P",
                         .left = "Left",
                         .right = "Right"}});
  try {
    vorblix::core::RunVorblix();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vorblix: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "vorblix: unexpected error\n");
  }
  // The exit chain gives the keyboard back before the process ends.
  pc::Exit(1);
}
