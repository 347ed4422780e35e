// SPDX-License-Identifier: MIT
// JSON of the game's state for the snapshot hook: the GameState fields with
// Cells as 14 rows of 11, TopScore, RandomSeed, the screen name and the
// 6-bit palette entries 44..254.
#include "game/core/game_snapshot.h"

#include <string>

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/screen_name.h"
#include "game/scores/score_table.h"
#include "pc/user_files.h"
#include "pc/video.h"

namespace vorblix::core {

namespace {

// The number is written bare and the line always ends in a comma, so another member must follow
// each call or the JSON breaks. The name goes out unescaped and has to be plain text. Taking long
// long lets the 16-bit and 32-bit counters and the unsigned RandomSeed through unchanged: a seed
// of 4000000000 stays positive.
void Field(std::string& out, const char* name, long long value) {
  out += "  \"";
  out += name;
  out += "\": ";
  out += std::to_string(value);
  out += ",\n";
}

// Writes the words true and false, since a bool passed to Field would come out as 1 or 0. The
// trailing comma carries the same condition as in Field.
void Flag(std::string& out, const char* name, bool value) {
  out += "  \"";
  out += name;
  out += "\": ";
  out += value ? "true" : "false";
  out += ",\n";
}

// A name from the table as a JSON string; bytes outside printable ASCII
// are written as \u escapes.
void Name(std::string& out, const uint8_t* name) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // The first byte holds the length and the characters start at index 1. A length above NameLength
  // is cut to it, so the loop reads no further than index NameLength.
  const int length = name[0] > scores::NameLength ? scores::NameLength : name[0];
  for (int i = 1; i <= length; ++i) {
    const uint8_t ch = name[i];
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch >= 0x7F) {
      out += "\\u00";
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  out += '"';
}

std::string GameStateJson() {
  const GameState& s = Game;
  std::string out = "{\n";
  out += "  \"screen\": \"";
  // Goes out unescaped, as ScreenName returns only fixed plain words. On the high-score screen it
  // reads a pixel, so the answer depends on what is drawn at this moment.
  out += ScreenName();
  out += "\",\n  \"Cells\": [";
  // The whole array is written whatever Columns and Rows say, so border cells appear too. A marked
  // cell keeps its 128 bit: colour 5 shows as 133.
  for (int r = 0; r < 14; ++r) {
    out += r == 0 ? "[" : ", [";
    for (int c = 0; c < 11; ++c) {
      if (c > 0) out += ", ";
      out += std::to_string(s.Cells[r][c]);
    }
    out += "]";
  }
  out += "],\n";
  Field(out, "WellLeft", s.WellLeft);
  Field(out, "WellTop", s.WellTop);
  Field(out, "Columns", s.Columns);
  Field(out, "Rows", s.Rows);
  Field(out, "BlockX", s.BlockX);
  Field(out, "BlockY", s.BlockY);
  Field(out, "StepX", s.StepX);
  Field(out, "StepY", s.StepY);
  Field(out, "BlockColour", s.BlockColour);
  Field(out, "NextColour", s.NextColour);
  Field(out, "Level", s.Level);
  Flag(out, "BlockActive", s.BlockActive);
  Flag(out, "Settling", s.Settling);
  Field(out, "FallOffset", s.FallOffset);
  Field(out, "VanishTimer", s.VanishTimer);
  Field(out, "LevelCount", s.LevelCount);
  Field(out, "RemovedTotal", s.RemovedTotal);
  Field(out, "PendingScore", s.PendingScore);
  Field(out, "Score", s.Score);
  Field(out, "ShownScore", s.ShownScore);
  Field(out, "Chain", s.Chain);
  Field(out, "Dropped", s.Dropped);
  Flag(out, "GameOver", s.GameOver);
  Field(out, "TopScore", TopScore);
  Field(out, "RandomSeed", RandomSeed);
  out += "  \"high_scores\": [";
  for (int i = 0; i < scores::HighScoreCount; ++i) {
    out += i == 0 ? "{\"name\": " : ", {\"name\": ";
    Name(out, scores::HighNames[i]);
    out += ", \"score\": " + std::to_string(scores::HighScores[i]) + "}";
  }
  out += "],\n";
  out += "  \"palette_44_254\": [";
  // Both ends are included, which gives 211 triples; element 0 of the array is palette entry 44.
  for (int i = 44; i <= 254; ++i) {
    uint8_t r = 0, g = 0, b = 0;
    pc::GetPaletteEntry(static_cast<uint8_t>(i), &r, &g, &b);
    if (i > 44) out += ", ";
    out += "[" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + "]";
  }
  // The palette is the last member, so no comma follows its bracket.
  out += "]\n}\n";
  return out;
}

}  // namespace

void WriteGameSnapshot(const std::string& path_stem) {
  const std::string text = GameStateJson();
  const std::string path = path_stem + ".state.json";
  // A snapshot folder that cannot be written loses only the state.
  std::string error;
  pc::ReplaceFile(path, text, &error);
}

}  // namespace vorblix::core
