// SPDX-License-Identifier: MIT
// What `vorblix --help` and `vorblix --version` print: answered before the
// PC starts, so that neither opens a window.
#pragma once

#include <string>

namespace vorblix::core {

// The usage: the switch, the keys, where this copy's table is (`table`)
// and the settings file.
std::string UsageText(const std::string& table);

// Where --help or -h, or --version, is among the arguments: prints the
// usage (the help wins) or the version on standard output and gives the
// exit code (0, 1 when standard output takes nothing); -1 otherwise.
int AnswerHelp(int argc, char** argv);

}  // namespace vorblix::core
