// Running KW's copies headless for the end-to-end tests: a fresh folder with
// the pictures a test needs, a key script, and what the run left behind.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/e2e/run_program.h"

namespace kwtest {

// The runs' folders, removed when the test program ends.
struct TempDirs {
  std::vector<std::string> dirs;
  std::string Make() {
    dirs.push_back(e2e::MakeTempDir());
    return dirs.back();
  }
  ~TempDirs() {
    std::error_code ignored;
    for (const auto& d : dirs) std::filesystem::remove_all(d, ignored);
  }
};
inline TempDirs RunDirs;

struct KwRun {
  e2e::RunResult result;
  std::string dir;  // the run's folder: pictures, key script, snapshots
  std::string Snapshot(const std::string& name, const std::string& ext) const {
    return dir + "/snap-" + name + ext;
  }
};

struct KwSetup {
  std::vector<std::string> args{};
  std::string keys{};                                        // the key script's text
  std::vector<std::pair<std::string, std::string>> files{};  // name, bytes
  std::vector<std::pair<std::string, std::string>> env{};    // on top of headless
  std::string program = "kw";                                // in BIN_DIR, or a path
};

inline std::string Fixture(const std::string& name) {
  return e2e::ReadFile(std::string(FIXTURE_DIR) + "/fixtures/" + name);
}

inline std::string Program(const std::string& name) {
  return name.find('/') == std::string::npos ? std::string(BIN_DIR) + "/" + name : name;
}

inline KwRun RunKw(const KwSetup& setup) {
  KwRun run;
  run.dir = RunDirs.Make();
  for (const auto& [name, bytes] : setup.files) e2e::WriteFile(run.dir + "/" + name, bytes);
  e2e::WriteFile(run.dir + "/keys", setup.keys);
  e2e::RunOptions options;
  options.args = setup.args;
  options.working_dir = run.dir;
  options.env = {{"PCHOST_VIDEO", "headless"},
                 {"PCHOST_KEYS", run.dir + "/keys"},
                 {"PCHOST_SNAPSHOT", run.dir + "/snap-"}};
  for (const auto& e : setup.env) {
    bool replaced = false;
    for (auto& have : options.env) {
      if (have.first == e.first) have.second = e.second, replaced = true;
    }
    if (!replaced) options.env.push_back(e);
  }
  run.result = e2e::RunProgram(Program(setup.program), options);
  return run;
}

}  // namespace kwtest
