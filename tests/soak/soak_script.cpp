// SPDX-License-Identifier: MIT
// The soak's script generator. It cannot see the game, so every phase is a
// guess at what the game shows by then; when the guess is wrong the keys
// land on another screen, which is part of the point. Unless the script is
// abandoned on purpose, it ends with Esc, Esc, Enter repeated: from any
// screen that reaches the table and leaves the program.
#include "tests/soak/soak_script.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

namespace soak {

namespace {

constexpr const char* kAnyKey[] = {
    "Esc",    "Enter", "Space", "Backspace", "Tab",  "Left",     "Right",   "Up",  "Down",
    "KP0",    "KP4",   "KP5",   "KP6",       "KP9",  "F1",       "F10",     "F12", "LShift",
    "RShift", "LCtrl", "LAlt",  "NumLock",   "A",    "P",        "Q",       "Z",   "0",
    "9",      "-",     "=",     "[",         "]",    ";",        "'",       "`",   "\\",
    ",",      ".",     "/",     "RCtrl",     "RAlt", "CapsLock", "KPEnter", "KP*", "KP-",
    "KP+",    "KP/",   "KP.",   "Home",      "End",  "PgUp",     "PgDn",    "Ins", "Del"};
constexpr const char* kArrows[] = {"Left", "Right", "KP4", "KP6"};
constexpr const char* kDrops[] = {"Space", "Enter"};
// Keys that leave a screen waiting for any key without being Esc.
constexpr const char* kGoOn[] = {"Space", "Enter", "A", "Right", "KP5", "F1", "Tab"};
// What a player might type as a name: allowed characters, lower case,
// and a few the entry ignores ("=", shifted signs).
constexpr char kNameCharacters[] = "ABCXYZ0189 ',-./;[]abqz=!@(*+";

struct Event {
  uint64_t tick;
  std::string action;
};

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <size_t N>
  const char* Pick(const char* const (&names)[N]) {
    return names[Between(0, static_cast<int>(N) - 1)];
  }

  void At(uint64_t tick, std::string action) { events_.push_back({tick, std::move(action)}); }
  void Tap(uint64_t tick, const std::string& key) { At(tick, "tap " + key); }

  // One stretch of play: arrows held and released, drops, pauses, stray
  // keys and bytes, from *t for about length ticks.
  void Play(uint64_t* t, int length) {
    const uint64_t end = *t + static_cast<uint64_t>(length);
    while (*t < end) {
      *t += static_cast<uint64_t>(Between(1, 25));
      const int roll = Between(1, 100);
      if (roll <= 30) {
        const std::string key = Pick(kArrows);
        At(*t, "press " + key);
        At(*t + static_cast<uint64_t>(Between(1, 70)), "release " + key);
      } else if (roll <= 50) {
        Tap(*t, Pick(kDrops));
      } else if (roll <= 55) {
        // A held drop key: repeated makes, one release.
        const int repeats = Between(2, 12);
        for (int i = 0; i < repeats; ++i) At(*t + 3 * static_cast<uint64_t>(i), "press Space");
        At(*t + 3 * static_cast<uint64_t>(repeats), "release Space");
        *t += 3 * static_cast<uint64_t>(repeats);
      } else if (roll <= 59) {
        Tap(*t, "P");
        *t += static_cast<uint64_t>(Between(2, 120));
        Tap(*t, Chance(80) ? Pick(kGoOn) : Pick(kAnyKey));
      } else if (roll <= 65) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", Between(0, 255));
        At(*t, std::string("byte ") + hex);
      } else if (roll <= 70) {
        Tap(*t, Pick(kAnyKey));
      } else if (roll <= 71) {
        EndWithEsc(*t);
      }
    }
  }

  // Steadier play that keeps the well flat: the blocks laid column after
  // column, sweeping to and fro, each slid over (18 pixels a column, one a
  // frame; a released key still ends on a column) and then dropped, with
  // time for the board to resolve. Each game's first block starts above
  // column 4, every later one above the column of the block before.
  void PlayTidy(uint64_t* t, int length) {
    const uint64_t end = *t + static_cast<uint64_t>(length);
    int column = 4, target = 4, sweep = Chance(50) ? 1 : -1;
    while (*t < end) {
      target += sweep;
      if (target < 1 || target > 7) {
        sweep = -sweep;
        target += 2 * sweep;
      }
      const int columns = target - column;
      column = target;
      if (columns != 0) {
        const std::string key = columns < 0 ? "Left" : "Right";
        const uint64_t frames = 18 * static_cast<uint64_t>(columns < 0 ? -columns : columns);
        At(*t, "press " + key);
        At(*t + frames - 9, "release " + key);
        *t += frames + 2;
      }
      Tap(*t, Pick(kDrops));
      *t += static_cast<uint64_t>(Between(15, 60));
      if (Chance(2)) Tap(*t, "P"), Tap(*t += static_cast<uint64_t>(Between(2, 50)), Pick(kGoOn));
    }
  }

  // Esc ends the game; its release comes much later, wherever it lands.
  void EndWithEsc(uint64_t t) {
    At(t, "press Esc");
    At(t + static_cast<uint64_t>(Between(20, 300)), "release Esc");
  }

  // A name typed with corrections, then Enter.
  void EnterName(uint64_t* t) {
    const int parts = Between(0, 3);
    for (int p = 0; p < parts; ++p) {
      std::string text;
      const int length = Between(1, 12);
      for (int i = 0; i < length; ++i) {
        text += kNameCharacters[Between(0, static_cast<int>(sizeof kNameCharacters) - 2)];
      }
      // A blank at either end would be cut from the line.
      if (text.front() == ' ') text.front() = 'N';
      if (text.back() == ' ') text.back() = 'E';
      At(*t, "type " + text);
      *t += 2 * text.size() + static_cast<uint64_t>(Between(1, 10));
      const int erase = Between(0, 3);
      for (int i = 0; i < erase; ++i) {
        Tap(*t, Chance(90) ? "Backspace" : Pick(kAnyKey));
        *t += static_cast<uint64_t>(Between(2, 6));
      }
    }
    Tap(*t, "Enter");
  }

  SoakScript Make() {
    SoakScript script;
    char clock[16];
    // Now and then just before midnight, so the time of day wraps.
    const int hours = Chance(10) ? 23 : Between(0, 23);
    const int minutes = hours == 23 && Chance(50) ? 59 : Between(0, 59);
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%02d", hours, minutes, Between(0, 59),
                  Between(0, 99));
    script.clock = clock;
    script.slow = Chance(10);
    script.planned_games = Between(1, 5);
    script.abandoned = Chance(10);

    uint64_t t = static_cast<uint64_t>(Between(12, 40));
    Tap(t, Chance(80) ? Pick(kGoOn) : Pick(kAnyKey));  // the instructions
    for (int game = 0; game < script.planned_games; ++game) {
      const bool last = game + 1 == script.planned_games;
      if (Chance(30)) {
        PlayTidy(&t, Between(500, 12000));
      } else {
        Play(&t, Between(30, 2500));
      }
      if (last && script.abandoned) break;
      if (Chance(40)) {
        EndWithEsc(t);
      } else {
        // Drop everything to fill the well, then leave GAME OVER.
        const int drops = Between(20, 120);
        for (int i = 0; i < drops; ++i) {
          t += static_cast<uint64_t>(Between(2, 5));
          if (Chance(15)) {
            const std::string key = Pick(kArrows);
            At(t, "press " + key);
            At(t + 4, "release " + key);
          } else {
            At(t, "press Space");
          }
        }
        At(t + 1, "release Space");
        t += static_cast<uint64_t>(Between(30, 400));
        Tap(t, Pick(kGoOn));
      }
      t += static_cast<uint64_t>(Between(5, 40));
      if (Chance(85)) EnterName(&t);
      t += static_cast<uint64_t>(Between(10, 60));
      if (last) {
        Tap(t, "Esc");
      } else if (Chance(80)) {
        Tap(t, Pick(kGoOn));
      } else {
        // A break code is no answer on the table: the key after it is.
        At(t, "release " + std::string(Pick(kAnyKey)));
        t += static_cast<uint64_t>(Between(1, 20));
        Tap(t, Pick(kGoOn));
      }
      t += static_cast<uint64_t>(Between(2, 30));
    }
    if (!script.abandoned) {
      for (int i = 0; i < 6; ++i) {
        Tap(t += 40, "Esc");
        Tap(t += 40, "Esc");
        Tap(t += 40, "Enter");
      }
    }

    // Snapshots from the start to the end of the script, at a pace of the
    // run's own.
    const int step = Between(3, 40);
    for (uint64_t s = static_cast<uint64_t>(Between(1, 15)); s <= t; s += step) {
      At(s, "snap " + SnapName(script.snaps++));
    }

    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    script.keys = "# soak script\n";
    for (const Event& e : events_)
      script.keys += "@" + std::to_string(e.tick) + " " + e.action + "\n";
    return script;
  }

 private:
  std::mt19937_64 random_;
  std::vector<Event> events_;
};

}  // namespace

std::string SnapName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "s%04d", i);
  return name;
}

SoakScript MakeSoakScript(uint64_t seed) {
  return Generator(seed).Make();
}

}  // namespace soak
