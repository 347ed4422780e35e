// SPDX-License-Identifier: MIT
// The command-line switches: which words set which letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/switches.h"
#include "pc/dos.h"

namespace {

using vorblix::input::ReadSwitch;
using vorblix::input::SwitchSet;

// Runs words through ReadSwitch or ParseSwitches and reads the result back from SwitchSet as
// letters in alphabetical order, so the order of the words does not matter. SwitchSet is shared by
// the tests, and a flag set by one case would show up in the next, so ClearSwitches runs before
// each case.
std::string LettersSet() {
  std::string letters;
  for (int i = 0; i < 26; ++i) {
    if (SwitchSet[i]) letters += static_cast<char>('A' + i);
  }
  return letters;
}

void ClearSwitches() {
  for (bool& flag : SwitchSet) flag = false;
}

TEST(Switches, WordsAndTheLettersTheySet) {
  struct Case {
    std::vector<std::string> words;
    std::string letters;
  };
  const Case cases[] = {
      {{"-d"}, "D"},
      {{"/D"}, "D"},
      {{"-Debug"}, "D"},
      {{"/d", "-D"}, "D"},  // twice is once
      {{"-d", "-x"}, "DX"},
      {{"-dx"}, "D"},  // only the first letter of a word
      {{"-a", "/z"}, "AZ"},
      {{"--d"}, ""},
      {{"D"}, ""},
      {{"-1"}, ""},
      {{"-."}, ""},
      {{"-"}, ""},
      {{"/"}, ""},
      {{""}, ""},
      {{"-@", "-[", "-`", "-{"}, ""},  // the neighbours of the letter ranges
      {{"x-d"}, ""},
  };
  for (const Case& c : cases) {
    ClearSwitches();
    for (const std::string& word : c.words) ReadSwitch(word);
    EXPECT_EQ(LettersSet(), c.letters) << "first word: \"" << c.words[0] << "\"";
  }
}

TEST(Switches, ParseWithoutParametersClearsEveryFlag) {
  ASSERT_EQ(pc::ParameterCount(), 0);
  // All flags start out true, so the empty result shows that parsing resets the table itself.
  for (bool& flag : SwitchSet) flag = true;
  vorblix::input::ParseSwitches();
  EXPECT_EQ(LettersSet(), "");
}

}  // namespace
