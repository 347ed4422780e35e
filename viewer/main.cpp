// SPDX-License-Identifier: MIT
// KW, the picture menu: shows a GIF and ends with the exit code of the key
// pressed. The PC layer is started first; the program never returns.
#include "pc/start.h"
#include "viewer/kw.h"
#include "viewer/kw_usage.h"

int main(int argc, char** argv) {
  if (const int code = kw::AnswerHelp(argc, argv); code >= 0) return code;
  // On a gamepad, A chooses as Enter does and B leaves as Esc does.
  pc::Start(argc, argv, {.title = "KW", .fullscreen = true, .gamepad = {.a = "Enter", .b = "Esc"}});
  kw::RunKw();
}
