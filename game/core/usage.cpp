// SPDX-License-Identifier: MIT
#include "game/core/usage.h"

#include <cstdio>
#include <string_view>

#include "game/core/main_program.h"
#include "game/scores/score_file.h"
#include "pc/dos.h"
#include "pc/platform.h"

namespace vorblix::core {

std::string UsageText(const std::string& table) {
  // The words for folders and variables come from the platform layer, so one text serves every
  // system.
  const pc::detail::UsageWords words = pc::detail::SystemUsageWords();
  std::string data = words.data_variable;
  if (!words.data_folder.empty()) data += ", " + words.data_folder;
  // The file name is joined on directly, so settings_variable and settings_folder must each end in
  // their own separator.
  std::string settings = words.settings_variable + "pchost.conf";
  if (!words.settings_folder.empty()) settings += " (" + words.settings_folder + "pchost.conf)";
  return "Usage: vorblix [-d]\n"
         "       vorblix --help | -h | --version\n"
         "A falling-blocks game: three or more blocks of one colour in a row, a column\n"
         "or a diagonal vanish.\n"
         "\n"
         "  -d         slow mode: every frame waits 9 ms more (slower only on old PCs)\n"
         "\n"
         "Keys: Left and Right (or keypad 4 and 6) slide the block, Space or Enter\n"
         "drops it, P pauses, Esc ends the game and, on the score table, the program.\n"
         "Alt+Enter switches between full screen and a window; F12 takes a screenshot.\n"
         "\n"
         "High scores: " +
         table + "\n(beside the program, or in " + data +
         ",\n"
         "where the player may not write the program's folder).\n"
         "Settings: " +
         settings +
         "\n"
         "and the PCHOST_* variables; see " +
         (words.manual_pages ? "man vorblix" : "README.TXT") + ".\n";
}

// main returns any code of 0 or more at once, before pc::Start; -1 lets the game start.
int AnswerHelp(int argc, char** argv) {
  bool help = false;
  bool version = false;
  // Index 0 is the program's name. The null test matters because a string_view cannot be built
  // from a null pointer.
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view word = argv[i];
    // Or-ing keeps an earlier match while the later words are read, so order does not matter:
    // "--version -h" still prints the help.
    help |= word == "--help" || word == "-h";
    version |= word == "--version";
  }
  if (!help && !version) return -1;
  std::string text;
  if (help) {
    text = UsageText(scores::ChooseScorePlace(pc::ProgramPath(), scores::DataFolder()).path);
  } else {
    text = std::string(kBanner) + "\n";
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only fill the buffer, so a full disk can show up first in fflush; both results
  // count. The flush stands first so that it runs even after a short write.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace vorblix::core
