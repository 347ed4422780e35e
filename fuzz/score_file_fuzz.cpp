// SPDX-License-Identifier: MIT
// Fuzz target for the game's high-score loader: any bytes as the file. The
// table it makes holds names of at most 80 characters (the bytes after a
// name cleared), the stored characters and scores of every whole entry and
// the default for the rest; saved and loaded again it stays the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/scores/score_file.h"
#include "game/scores/score_table.h"

namespace {

namespace scores = vorblix::scores;

constexpr int kBlock = scores::NameLength + 1;

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scores::DecodeHighScores(data, size);

  for (int i = 0; i < scores::HighScoreCount; ++i) {
    const uint8_t* name = scores::HighNames[i];
    Require(name[0] <= scores::NameLength);
    for (int p = name[0] + 1; p < kBlock; ++p) Require(name[p] == 0);
    if (static_cast<size_t>(i + 1) * scores::kEntryBytes <= size) {
      const uint8_t* entry = data + i * scores::kEntryBytes;
      uint8_t plain[kBlock];
      std::memcpy(plain, entry, kBlock);
      scores::ScrambleName(plain);
      const int length = plain[0] > scores::NameLength ? scores::NameLength : plain[0];
      Require(name[0] == length && std::memcmp(name + 1, plain + 1, length) == 0);
      const uint32_t score =
          static_cast<uint32_t>(entry[81]) | static_cast<uint32_t>(entry[82]) << 8 |
          static_cast<uint32_t>(entry[83]) << 16 | static_cast<uint32_t>(entry[84]) << 24;
      Require(scores::HighScores[i] == static_cast<int32_t>(score));
    } else {
      Require(scores::HighName(i) == "Empty" && scores::HighScores[i] == 0);
    }
  }

  uint8_t names[scores::HighScoreCount][kBlock];
  int32_t values[scores::HighScoreCount];
  std::memcpy(names, scores::HighNames, sizeof names);
  std::memcpy(values, scores::HighScores, sizeof values);
  uint8_t saved[scores::kFileBytes];
  scores::EncodeHighScores(saved);
  scores::DecodeHighScores(saved, sizeof saved);
  Require(std::memcmp(names, scores::HighNames, sizeof names) == 0);
  Require(std::memcmp(values, scores::HighScores, sizeof values) == 0);
  return 0;
}
