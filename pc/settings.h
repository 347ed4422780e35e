// SPDX-License-Identifier: MIT
// Inside the layer: the PCHOST_* settings, read once by Start and refused,
// when malformed, before anything runs; for the window backend also the
// settings file, whose lines the environment overrides and into which the
// window's choices are written back. The parsers are separate so that each
// rule can be checked on its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc::detail {

// The display adapter that the headless backend stands in for.
struct AdapterSettings {
  bool dcc = true;   // the display combination call is known
  bool vesa = true;  // the VESA BIOS extension is present
  uint16_t granularity_kb = 64;
  uint16_t size_kb = 64;
  int window = 0;  // the usable window: 0 = A, 1 = B, -1 = none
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
};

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

// $XDG_CONFIG_HOME/vorblix/pchost.conf, ~/.config/vorblix/pchost.conf
// without it ("" when neither can be formed).
std::string SettingsFilePath();

// One NAME=value line of the settings file.
struct FileSetting {
  int line;             // from 1
  std::string section;  // "" before the first [section] line
  std::string name, value;
};
// The file's lines: blank lines, "#" comments, [SECTION] headers and
// NAME=value lines with the names the file may hold (blanks around names and
// values are dropped). False with *error "line N: what is wrong". Values
// are checked by ReadSettings, as the variables are.
bool ParseSettingsFile(std::string_view text, std::vector<FileSetting>* settings,
                       std::string* error);
// The file's text with each NAME=value of `values` set in the section
// [program]: the last line of that name there takes the new value, a name
// without one joins the end of the section, a missing section is added at
// the end. Every other byte stays as it was.
std::string SetInSettingsText(std::string_view text, std::string_view program,
                              const std::vector<std::pair<std::string, std::string>>& values);
// Writes `values` into the settings file's section of the program that
// ReadSettings was given, through a temporary file renamed over the old one.
// False, with one line on standard error, when the file cannot be written;
// the program's ending goes on as it was.
bool SaveSettings(const std::vector<std::pair<std::string, std::string>>& values);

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
