// SPDX-License-Identifier: MIT
// The table of the twelve best scores in memory: its default contents,
// the rule by which a new score finds its place, and the entries this run
// added, for a save to add to what another game stored meanwhile.
#include "game/scores/score_table.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vorblix::scores {

uint8_t HighNames[HighScoreCount][NameLength + 1];
int32_t HighScores[HighScoreCount];

namespace {

std::vector<std::pair<std::string, int32_t>> g_new_entries;

void StoreName(int i, std::string_view name) {
  const size_t length = std::min<size_t>(name.size(), NameLength);
  std::memset(HighNames[i], 0, sizeof HighNames[i]);
  HighNames[i][0] = static_cast<uint8_t>(length);
  std::memcpy(&HighNames[i][1], name.data(), length);
}

}  // namespace

void ResetHighScores() {
  for (int i = 0; i < HighScoreCount; ++i) {
    StoreName(i, "Empty");
    HighScores[i] = 0;
  }
}

std::string_view HighName(int i) {
  const uint8_t length = std::min<uint8_t>(HighNames[i][0], NameLength);
  return {reinterpret_cast<const char*>(&HighNames[i][1]), length};
}

bool ScoreQualifies(int32_t score) {
  return score > HighScores[HighScoreCount - 1];
}

int16_t InsertHighScore(std::string_view name, int32_t score) {
  g_new_entries.emplace_back(name, score);
  int16_t position = HighScoreCount - 1;
  // Strictly less: a score equal to earlier ones goes below all of them.
  while (position > 0 && HighScores[position - 1] < score) {
    std::memcpy(HighNames[position], HighNames[position - 1], sizeof HighNames[position]);
    HighScores[position] = HighScores[position - 1];
    --position;
  }
  StoreName(position, name);
  HighScores[position] = score;
  return position;
}

void InsertNewEntriesAgain() {
  std::vector<std::pair<std::string, int32_t>> entries;
  entries.swap(g_new_entries);
  for (const auto& [name, score] : entries) {
    if (ScoreQualifies(score)) InsertHighScore(name, score);
  }
  g_new_entries = std::move(entries);
}

void ForgetNewEntries() {
  g_new_entries.clear();
}

}  // namespace vorblix::scores
