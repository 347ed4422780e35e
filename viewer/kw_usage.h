// SPDX-License-Identifier: MIT
// What `kw --help` and `kw --version` print, for KW and each configured
// copy: answered before the PC starts, and only when the word stands alone
// on the command line (a picture of that name is `kw ./--help`).
#pragma once

#include <string>

namespace kw {

// The usage of the copy called `name`, with the keys its patch block
// accepts.
std::string UsageText(const std::string& name);
// KW's own version line and the package's.
std::string VersionText();

// For `kw --help` or `kw --version` alone: prints the text on standard
// output and gives the exit code (0, 1 when standard output takes
// nothing); -1 for any other command line.
int AnswerHelp(int argc, char** argv);

}  // namespace kw
