// SPDX-License-Identifier: MIT
// Runs one of the project's executables as a user would, with a small
// environment of its own, and collects what it left: exit code, standard
// output and standard error. Headless runs take their keys from a script
// and write their snapshots into the run's folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/processes.h"

namespace support {

struct RunResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;  // after the program name
  Environment env;                // added to MinimalEnvironment's
  std::string working_dir;        // "" = a fresh temporary folder, which is also HOME
  std::string input;              // standard input ("" = empty)
  int timeout_seconds = 120;      // killed after that: exit_code -2
  int closed_descriptor = -1;     // 0, 1 or 2: started with that one closed (its text stays "")
  uid_t user = 0;                 // run as this user and group (0: as the test; needs root)
};

RunResult RunProgram(const std::string& path, const RunOptions& options);

// The project's program `name` in the build tree; `name` itself when it is
// a path.
std::string BuiltProgram(const std::string& name);

// The settings of a headless run with the key script `keys_file`, and the
// snapshots named `snapshots` + the script's name, when given.
Environment HeadlessSettings(const std::string& keys_file, const std::string& snapshots = "");

// Runs `program` headless in `dir` with the key script `keys` (written to
// dir/run.keys) and its snapshots as dir/snap-NAME; options.env adds to
// those settings or replaces them.
RunResult RunHeadless(const std::string& program, const std::string& dir, const std::string& keys,
                      RunOptions options = {});

}  // namespace support
