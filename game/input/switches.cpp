// SPDX-License-Identifier: MIT
// The command-line switches, read once at start-up into one flag per
// letter. Unknown words are ignored without a message; --help and --version
// are answered before the game starts (usage.h).
#include "game/input/switches.h"

#include "pc/dos.h"

namespace vorblix::input {

bool SwitchSet[26];

void ReadSwitch(std::string_view parameter) {
  if (parameter.size() < 2) return;
  if (parameter[0] != '-' && parameter[0] != '/') return;
  const char letter = parameter[1];
  if (letter >= 'A' && letter <= 'Z') SwitchSet[letter - 'A'] = true;
  if (letter >= 'a' && letter <= 'z') SwitchSet[letter - 'a'] = true;
}

void ParseSwitches() {
  for (bool& flag : SwitchSet) flag = false;
  const int count = pc::ParameterCount();
  for (int i = 1; i <= count; ++i) ReadSwitch(pc::Parameter(i));
}

}  // namespace vorblix::input
