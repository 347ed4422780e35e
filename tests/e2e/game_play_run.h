// Runs the real vorblix headless for the game's end-to-end tests: a copy of
// the program in a fresh folder (so its high-score file lands there), a key
// script, snapshots into the same folder, and readers for what it leaves.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/e2e/game_play_json.h"
#include "tests/e2e/run_program.h"

namespace e2e::game {

// Removes a run's folder when the last holder lets it go.
struct FolderCleanup {
  explicit FolderCleanup(std::string folder) : dir(std::move(folder)) {}
  ~FolderCleanup() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  FolderCleanup(const FolderCleanup&) = delete;
  FolderCleanup& operator=(const FolderCleanup&) = delete;
  std::string dir;
};

struct GameRun {
  std::string dir;  // the folder of the copy, its high-score file and snapshots
  RunResult result;
  std::shared_ptr<FolderCleanup> cleanup;
};

// A folder holding a copy of the program as VORBLIX.EXE: its score file is
// then VORBLIX.HIS beside it, whatever the folder's own name holds.
inline std::string MakeGameFolder() {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/VORBLIX.EXE", ReadFile(std::string(BIN_DIR) + "/vorblix"));
  chmod((dir + "/VORBLIX.EXE").c_str(), 0755);
  return dir;
}

inline RunResult RunIn(const std::string& dir, const std::string& keys, const std::string& clock,
                       std::vector<std::string> args = {},
                       std::vector<std::pair<std::string, std::string>> extra_env = {}) {
  WriteFile(dir + "/run.keys", keys);
  RunOptions options;
  options.args = std::move(args);
  options.working_dir = dir;
  options.env = {{"PCHOST_VIDEO", "headless"},
                 {"PCHOST_CLOCK", clock},
                 {"PCHOST_KEYS", dir + "/run.keys"},
                 {"PCHOST_SNAPSHOT", dir + "/snap-"}};
  for (auto& e : extra_env) {
    std::erase_if(options.env, [&](const auto& old) { return old.first == e.first; });
    options.env.push_back(std::move(e));
  }
  return RunProgram(dir + "/VORBLIX.EXE", options);
}

inline GameRun RunGame(const std::string& keys, const std::string& clock = "10:00:00.00",
                       std::vector<std::string> args = {},
                       std::vector<std::pair<std::string, std::string>> extra_env = {}) {
  GameRun run;
  run.dir = MakeGameFolder();
  run.cleanup = std::make_shared<FolderCleanup>(run.dir);
  run.result = RunIn(run.dir, keys, clock, std::move(args), std::move(extra_env));
  return run;
}

// The state the game wrote beside snapshot NAME; an empty object when missing.
inline json::Value ReadState(const GameRun& run, const std::string& name) {
  json::Value state;
  if (!json::Parse(ReadFile(run.dir + "/snap-" + name + ".state.json"), &state)) return {};
  return state;
}

inline IndexedImage ReadSnap(const GameRun& run, const std::string& name) {
  IndexedImage image;
  ReadIndexedPng(run.dir + "/snap-" + name + ".png", &image);
  return image;
}

}  // namespace e2e::game
