// SPDX-License-Identifier: MIT
// Inside the layer: the PCHOST_* settings, one table of them, read once by
// Start from the environment (for the window backend first from the
// settings file, pc/settings_file.h; in a page from the page's address,
// which the page hands on as the environment) and refused, when malformed,
// before anything runs. docs/pc-layer.md's table is the table's, checked by
// a test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pc::detail {

// The display adapter that the headless backend stands in for.
struct AdapterSettings {
  bool dcc = true;   // the display combination call is known
  bool vesa = true;  // the VESA BIOS extension is present
  uint16_t granularity_kb = 64;
  uint16_t size_kb = 64;
  int window = 0;  // the usable window: 0 = A, 1 = B, -1 = none
  bool operator==(const AdapterSettings&) const = default;
};

struct Settings {
  std::string video;              // the backend's name in Start's table
  uint32_t clock_hundredths = 0;  // time of day at start (virtual clocks)
  bool clock_given = false;       // PCHOST_CLOCK was set
  std::string keys_path;          // "" = no key script
  std::string record_path;        // the window's recording ("" = none)
  std::string play_path;          // a recording the window plays ("" = none)
  std::string snapshot_prefix = "snap-";
  std::string snapshot_exit;  // "" = no snapshot at the end
  AdapterSettings adapter;
  int fullscreen = -1;      // -1 = not given
  int scale = 0;            // 0 = not given
  int volume = 50;          // the speaker's loudness, 0..100
  bool focus_pause = true;  // suspend the PC while its window is left
  std::string pacing_log;   // "" = none: the window's times of the retraces
  std::string program;      // the settings file's section of the program
  bool operator==(const Settings&) const = default;
};

// Where a setting may stand besides the environment, and which documents
// besides docs/pc-layer.md must list it.
enum SettingPlace : unsigned {
  kInFile = 1,    // the settings file, and README's table: what a player keeps
  kInManual = 2,  // the manual pages' ENVIRONMENT sections
};

// One setting: docs/pc-layer.md's row is `values`, `default_text` and
// `meaning` as they stand. The value a setting has when it is not given is
// Settings' own.
struct SettingRow {
  const char* name;
  // Reads `value` into *settings: false with *error, the refusal's text
  // after "NAME: ".
  bool (*read)(std::string_view value, Settings* settings, std::string* error);
  unsigned places;      // SettingPlace bits
  const char* address;  // the name a page's address gives it ("" = none)
  const char* values;
  const char* default_text;
  const char* meaning;
};

// Every setting, in the order they are read (a refusal names the first bad
// one).
std::span<const SettingRow> SettingTable();
// The row of `name`, or null.
const SettingRow* FindSetting(std::string_view name);

const Settings& GetSettings();

// A backend of Start's table, as PCHOST_VIDEO is checked against it: its
// name, and whether it has a display (Backend::display).
struct VideoChoice {
  const char* name;
  bool display;
};

// Reads every PCHOST_* variable into GetSettings(); a bad one ends the
// process with one line naming it and exit code 125. PCHOST_VIDEO names
// one of `backends` (unset: the first). For a backend with a display the
// settings file is read first: its lines before any section, then those of
// the section [program], each overridden by the variable of the same name.
void ReadSettings(std::string_view program, std::span<const VideoChoice> backends);

// The parsers: false with *error saying what is wrong.
bool ParseClock(std::string_view text, uint32_t* hundredths);
bool ParseAdapter(std::string_view text, AdapterSettings* adapter, std::string* error);

// The layer's own exit codes, as env(1) and timeout(1) use them, apart from
// every code a program gives for a key: a refused setting or key script
// (and a snapshot that cannot be written), and a key script exhausted.
inline constexpr int kRefusedExitCode = 125;
inline constexpr int kExhaustedExitCode = 124;

// Something the user gave, for a message of one line: in double quotes,
// control bytes and bytes from 80h up as \xHH (written raw they could end the
// line or drive the terminal), cut after 80 characters with "...".
std::string QuotedValue(std::string_view value);

// One line on standard error, exit code 125, nothing else runs.
[[noreturn]] void RefuseSetting(const std::string& line);

}  // namespace pc::detail
