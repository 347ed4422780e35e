// SPDX-License-Identifier: MIT
// Inside the layer: the layer's modules, files beside the programs that a
// program opens only when it first needs what they hold, and only those of
// its own build.
#pragma once

#include <string>

namespace pc::detail {

// The program's build, as its modules' entries are asked for it.
const char* OwnBuild();

// The module `file` of the program's own build (its PcModuleBuild, a
// string, is OwnBuild()): the first of that name, looked for where an
// installation keeps it (relative to the program, then beside it), then in
// the build tree and in the installation of the build (where a program
// copied elsewhere, as a player may copy a DOS program, came from). Null,
// with *why, where there is none.
void* FindOwnModule(const char* file, std::string* why);

}  // namespace pc::detail
