// Inside the layer: the PCHOST_* settings, read once by Start and refused,
// when malformed, before anything runs. The parsers are separate so that
// each rule can be checked on its own.
#pragma once

#include <cstdint>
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
};

struct Settings {
  std::string video = "window";   // window | headless | none
  uint32_t clock_hundredths = 0;  // time of day at start (virtual clocks)
  std::string keys_path;          // "" = no key script
  std::string snapshot_prefix = "snap-";
  std::string snapshot_exit;  // "" = no snapshot at the end
  AdapterSettings adapter;
  int fullscreen = -1;  // -1 = not given
  int scale = 0;        // 0 = not given
};

const Settings& GetSettings();

// Reads every PCHOST_* variable into GetSettings(); a bad one ends the
// process with one line naming it and exit code 125.
void ReadSettings();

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
