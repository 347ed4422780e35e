// SPDX-License-Identifier: MIT
// The soak: many games with seeded random key scripts, each through the real
// vorblix headless with its own clock, every snapshot's state checked, and at
// the end the exit code and the high-score file read back through the game's
// own loader. SOAK_GAMES (default 400) is the number of games played across
// all shards; SOAK_SHARD / SOAK_SHARDS pick this process's share; SOAK_SEED
// changes every script.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "game/scores/score_file.h"
#include "game/scores/score_table.h"
#include "tests/soak/soak_checks.h"
#include "tests/soak/soak_script.h"
#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"
#include "tests/support/state_json.h"

namespace soak {
namespace {

namespace scores = vorblix::scores;
using support::json::Value;

uint64_t Setting(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' ? value : fallback;
}

// Spreads neighbouring numbers over all 64 bits (SplitMix64's finaliser).
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The file read back through the game's loader must give the table the
// game last showed, and save and load again unchanged.
void CheckScoreFile(const std::string& file, const Value& final_state,
                    std::vector<std::string>* problems) {
  const std::string bytes = support::ReadFile(file);
  if (bytes.size() != scores::kFileBytes) {
    problems->push_back("score file holds " + std::to_string(bytes.size()) + " bytes");
    return;
  }
  scores::DecodeHighScores(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const Value& shown = final_state["high_scores"];
  for (int i = 0; i < scores::HighScoreCount; ++i) {
    if (i > 0 && scores::HighScores[i] > scores::HighScores[i - 1]) {
      problems->push_back("stored table out of order at " + std::to_string(i));
    }
    if (shown.items.size() != scores::HighScoreCount) continue;
    const std::string name = NameAsStateText(scores::HighNames[i]);
    if (name != shown.items[i]["name"].text ||
        scores::HighScores[i] != shown.items[i]["score"].number) {
      problems->push_back("stored entry " + std::to_string(i) + " \"" + name + "\" " +
                          std::to_string(scores::HighScores[i]) + " differs from the game's " +
                          support::json::Show(shown.items[i]));
    }
  }
  uint8_t names[scores::HighScoreCount][scores::NameLength + 1];
  int32_t values[scores::HighScoreCount];
  std::memcpy(names, scores::HighNames, sizeof names);
  std::memcpy(values, scores::HighScores, sizeof values);
  uint8_t again[scores::kFileBytes];
  scores::EncodeHighScores(again);
  scores::DecodeHighScores(again, sizeof again);
  if (std::memcmp(names, scores::HighNames, sizeof names) != 0 ||
      std::memcmp(values, scores::HighScores, sizeof values) != 0) {
    problems->push_back("stored table changes when saved and loaded again");
  }
}

// A table the game never wrote, as a file: names of any bytes and any
// length byte (up to 255, cut to 80 on loading), scores from the whole
// signed range, in order as the game keeps them.
std::string StrangeTable(uint64_t seed) {
  std::mt19937_64 random(seed);
  constexpr int32_t kEdges[] = {INT32_MAX, 1000000, 1, 0, -1, INT32_MIN};
  std::vector<int32_t> values;
  for (int i = 0; i < scores::HighScoreCount; ++i) {
    values.push_back(random() % 3 == 0 ? kEdges[random() % 6] : static_cast<int32_t>(random()));
  }
  std::sort(values.begin(), values.end(), std::greater<>());
  for (int i = 0; i < scores::HighScoreCount; ++i) {
    for (uint8_t& byte : scores::HighNames[i]) byte = static_cast<uint8_t>(random());
    scores::HighScores[i] = values[i];
  }
  uint8_t data[scores::kFileBytes];
  scores::EncodeHighScores(data);
  return std::string(reinterpret_cast<const char*>(data), sizeof data);
}

struct RunTotals {
  int runs = 0, games = 0, snaps = 0, exhausted = 0, strange = 0;
  int64_t best_score = 0, best_level = 0;
};

// One run in dir: the script, the program, every snapshot, the ending.
std::vector<std::string> SoakRun(const SoakScript& script, const std::string& dir,
                                 RunTotals* totals) {
  std::vector<std::string> problems;
  const std::string score_file = dir + "/VORBLIX.HIS";
  const std::string before = Exists(score_file) ? support::ReadFile(score_file) : "";
  support::RunOptions options;
  if (script.slow) options.args = {"-d"};
  options.timeout_seconds = 120;
  options.env = {{"PCHOST_CLOCK", script.clock}, {"PCHOST_SNAPSHOT_EXIT", "final"}};
  for (const char* pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* value = std::getenv(pass)) options.env.push_back({pass, value});
  }
  const support::RunResult result =
      support::RunHeadless(dir + "/VORBLIX.EXE", dir, script.keys, options);

  const bool exhausted = result.exit_code == 124 && script.abandoned &&
                         result.err == "headless: key script exhausted\n";
  if (!(result.exit_code == 0 && result.err.empty()) && !exhausted) {
    problems.push_back("exit code " + std::to_string(result.exit_code) +
                       ", stderr: " + result.err.substr(0, 2000));
  }

  GameTrack track;
  bool ended = false;
  for (int i = 0; i < script.snaps; ++i) {
    const std::string stem = dir + "/snap-" + SnapName(i);
    const bool exists = Exists(stem + ".state.json");
    if (!exists) {
      ended = true;  // snapshots after the program's end are never taken
      continue;
    }
    if (ended) problems.push_back(SnapName(i) + " taken after a missing one");
    const Value state = support::json::ReadState(stem + ".state.json");
    CheckState(state, SnapName(i), &track, &problems);
    const bool text = state["screen"].text == "text";
    if (!Exists(stem + (text ? ".txt" : ".png"))) problems.push_back(SnapName(i) + ": no picture");
    ++totals->snaps;
    totals->best_score = std::max(totals->best_score, state["Score"].number);
    totals->best_level = std::max(totals->best_level, state["Level"].number);
  }
  const Value final_state = support::json::ReadState(dir + "/snap-final.state.json");
  CheckState(final_state, "final", &track, &problems);

  if (result.exit_code == 0) {
    if (final_state["screen"].text != "text") problems.push_back("did not end in text mode");
    CheckScoreFile(score_file, final_state, &problems);
  } else if (exhausted && (Exists(score_file) ? support::ReadFile(score_file) : "") != before) {
    problems.push_back("score file changed by a run that did not end normally");
  }
  totals->games += track.games;
  if (exhausted) ++totals->exhausted;
  ++totals->runs;
  return problems;
}

TEST(Soak, RandomGamesKeepTheBoardScoresAndTableSound) {
  const uint64_t games = Setting("SOAK_GAMES", 400);
  const uint64_t shards = std::max<uint64_t>(1, Setting("SOAK_SHARDS", 1));
  const uint64_t shard = Setting("SOAK_SHARD", 0) % shards;
  const uint64_t seed = Setting("SOAK_SEED", 1);
  const uint64_t share = (games + shards - 1 - shard) / shards;  // the shares add up to games

  const std::string dir = support::MakeTempDir("soak");
  support::PlaceGame(dir);
  RunTotals totals;
  bool keep = false;
  // Until the share of games has been seen played; a run may end early (a
  // stray Esc reaching the table), so the number of runs is open, up to a
  // bound that keeps a run of short games finite.
  for (uint64_t run = 0; static_cast<uint64_t>(totals.games) < share && run < 4 * share + 8;
       ++run) {
    const uint64_t run_seed = Mix(Mix(Mix(seed) + shard) + run);
    const uint64_t choice = Mix(run_seed);
    const SoakScript script = MakeSoakScript(run_seed);
    // Clear the last run's snapshots; keep its score file for this run
    // half of the time, so that runs also start from a table of real games,
    // and now and then start from a strange table instead.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("snap-", 0) == 0 || (name == "VORBLIX.HIS" && choice % 2 == 0)) {
        std::filesystem::remove(entry.path());
      }
    }
    if (choice % 8 == 3) {
      support::WriteFile(dir + "/VORBLIX.HIS", StrangeTable(run_seed));
      ++totals.strange;
    }
    const std::vector<std::string> problems = SoakRun(script, dir, &totals);
    if (!problems.empty()) {
      std::string report;
      for (size_t i = 0; i < problems.size() && i < 20; ++i) report += "\n  " + problems[i];
      ADD_FAILURE() << "SOAK_SEED=" << seed << " SOAK_SHARD=" << shard << " SOAK_SHARDS=" << shards
                    << ", run " << run << " (script seed " << run_seed << ", clock " << script.clock
                    << (script.slow ? ", -d" : "") << ") in " << dir << ":" << report;
      keep = true;
      break;  // the folder holds this run for a look
    }
    if (Setting("SOAK_KEEP", 0) != 0 && run + 1 == Setting("SOAK_KEEP", 0)) break;
  }
  if (keep || Setting("SOAK_KEEP", 0) != 0) std::printf("soak folder %s\n", dir.c_str());
  std::printf("soak shard %llu/%llu: %d runs (%d ended by the script, %d from a strange table)\n",
              static_cast<unsigned long long>(shard), static_cast<unsigned long long>(shards),
              totals.runs, totals.exhausted, totals.strange);
  std::printf("  %d games, %d snapshots, best score %lld, highest level %lld\n", totals.games,
              totals.snaps, static_cast<long long>(totals.best_score),
              static_cast<long long>(totals.best_level));
  if (!keep && Setting("SOAK_KEEP", 0) == 0) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

}  // namespace
}  // namespace soak
