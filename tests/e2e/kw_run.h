// SPDX-License-Identifier: MIT
// Running KW's copies headless for the end-to-end tests: a fresh folder with
// the pictures a test needs, a key script, and what the run left behind.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"

namespace kwtest {

// A fresh folder for a run, removed when the test program ends.
inline std::string RunDir() {
  static std::list<support::TempFolder> folders;
  return folders.emplace_back("kw").dir;
}

struct KwRun {
  support::RunResult result;
  std::string dir;  // the run's folder: pictures, key script, snapshots
  std::string Snapshot(const std::string& name, const std::string& ext) const {
    return dir + "/snap-" + name + ext;
  }
};

struct KwSetup {
  std::vector<std::string> args{};
  std::string keys{};                                        // the key script's text
  std::vector<std::pair<std::string, std::string>> files{};  // name, bytes
  support::Environment env{};                                // on top of headless
  std::string program = "kw";                                // in the build, or a path
};

inline std::string Fixture(const std::string& name) {
  return support::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/" + name);
}

inline KwRun RunKw(const KwSetup& setup) {
  KwRun run;
  run.dir = RunDir();
  for (const auto& [name, bytes] : setup.files) support::WriteFile(run.dir + "/" + name, bytes);
  support::RunOptions options;
  options.args = setup.args;
  options.env = setup.env;
  run.result =
      support::RunHeadless(support::BuiltProgram(setup.program), run.dir, setup.keys, options);
  return run;
}

}  // namespace kwtest
