// SPDX-License-Identifier: MIT
// Runs the real vorblix headless for the game's end-to-end tests: a copy of
// the program in a fresh folder (so its high-score file lands there), a key
// script, snapshots into the same folder, and readers for what it leaves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/png_image.h"
#include "tests/support/run_program.h"
#include "tests/support/state_json.h"

namespace e2e::game {

namespace json = support::json;
using support::IndexedImage;
using support::ReadFile;
using support::RunResult;
using support::WriteFile;

// A fresh folder holding a copy of the program (support::PlaceGame); it
// goes when the last holder lets it go.
inline std::shared_ptr<support::TempFolder> GameFolder() {
  auto folder = std::make_shared<support::TempFolder>("e2e");
  support::PlaceGame(folder->dir);
  return folder;
}

struct GameRun {
  std::string dir;  // the folder of the copy, its high-score file and snapshots
  RunResult result;
  std::shared_ptr<support::TempFolder> folder;
};

inline RunResult RunIn(const std::string& dir, const std::string& keys, const std::string& clock,
                       std::vector<std::string> args = {}, support::Environment extra_env = {}) {
  support::RunOptions options;
  options.args = std::move(args);
  options.env = support::Merged({{"PCHOST_CLOCK", clock}}, extra_env);
  return support::RunHeadless(dir + "/VORBLIX.EXE", dir, keys, options);
}

inline GameRun RunGame(const std::string& keys, const std::string& clock = "10:00:00.00",
                       std::vector<std::string> args = {}, support::Environment extra_env = {}) {
  GameRun run;
  run.folder = GameFolder();
  run.dir = run.folder->dir;
  run.result = RunIn(run.dir, keys, clock, std::move(args), std::move(extra_env));
  return run;
}

// The state the game wrote beside snapshot NAME; an empty object when missing.
inline json::Value ReadState(const GameRun& run, const std::string& name) {
  return json::ReadState(run.dir + "/snap-" + name + ".state.json");
}

inline IndexedImage ReadSnap(const GameRun& run, const std::string& name) {
  IndexedImage image;
  support::ReadIndexedPng(run.dir + "/snap-" + name + ".png", &image);
  return image;
}

}  // namespace e2e::game
