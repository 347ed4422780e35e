// SPDX-License-Identifier: MIT
// Reading and checking the PCHOST_* settings of the layer.
#include "pc/settings.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "pc/failure_line.h"
#include "pc/settings_file.h"
#include "pc/snapshot.h"

namespace pc::detail {

namespace {

// Turns the text of the PCHOST_* variables into one Settings object, which GetSettings hands out
// read-only. ReadSettings picks the backend first, because that choice decides whether the
// settings file is read, then runs the reader of each row in kSettingTable on a local Settings.
// Readers and parsers report a fault through false and *error, and RefuseSetting turns it into the
// end of the process. g_settings is assigned only once all checks have passed, so until then
// GetSettings gives the defaults.
Settings g_settings;

bool ParseNumber(std::string_view text, unsigned max, unsigned* value) {
  // Nine digits at most make 999999999, which fits 32 bits, so the sum cannot wrap before it is
  // compared with max. Leading zeros count towards the nine: "007" is 7, ten zeros are refused.
  // Signs and spaces fail the digit test.
  if (text.empty() || text.size() > 9) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

// The fixed width is what refuses "7" where "07" is meant; ParseNumber alone would take both.
bool ParseTwoDigits(std::string_view text, unsigned max, unsigned* value) {
  return text.size() == 2 && ParseNumber(text, max, value);
}

}  // namespace

const Settings& GetSettings() {
  return g_settings;
}

std::string QuotedValue(std::string_view value) {
  constexpr size_t kLongest = 80;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  // The cut counts bytes of the input, so the result can be longer than 80: an escaped byte takes
  // four characters. A newline, 0Ah, comes out as \x0A.
  for (const char c : value.substr(0, kLongest)) {
    // Plain char may be signed; without the cast a byte from 80h up would be negative and its
    // shift would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  if (value.size() > kLongest) out += "...";
  return out + "\"";
}

// Flushing standard output first keeps what was already printed ahead of the refusal when both go
// to the same place. Callers rely on this not returning and carry on without a branch of their
// own.
void RefuseSetting(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  ShowFailureLine(line);
  std::exit(kRefusedExitCode);
}

// *hundredths is written only when all four fields are good. "01:02:03.04" gives ((1 * 60 + 2) *
// 60 + 3) * 100 + 4 = 372304; the largest time, 23:59:59.99, gives 8639999.
bool ParseClock(std::string_view text, uint32_t* hundredths) {
  // HH:MM:SS.hh
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  unsigned h = 0, m = 0, s = 0, c = 0;
  if (!ParseTwoDigits(text.substr(0, 2), 23, &h) || !ParseTwoDigits(text.substr(3, 2), 59, &m) ||
      !ParseTwoDigits(text.substr(6, 2), 59, &s) || !ParseTwoDigits(text.substr(9, 2), 99, &c)) {
    return false;
  }
  *hundredths = ((h * 60 + m) * 60 + s) * 100 + c;
  return true;
}

// Works on a local result that starts from the defaults, so a part left out keeps 64 KB, 64 KB or
// window A, and *adapter is untouched on failure. The three whole words stand alone: "vga,win=B"
// reaches the loop and is refused there at "vga".
bool ParseAdapter(std::string_view text, AdapterSettings* adapter, std::string* error) {
  AdapterSettings result;
  if (text == "vga") {
    *adapter = result;
    return true;
  }
  if (text == "novesa") {
    result.vesa = false;
    *adapter = result;
    return true;
  }
  if (text == "nodcc") {
    result.dcc = false;
    *adapter = result;
    return true;
  }
  // gran=G,size=S,win=A|B|none, each part optional.
  bool seen_gran = false, seen_size = false, seen_win = false;
  size_t start = 0;
  // Takes one part between commas each time round. For "gran=4,win=B" the first comma is at 6, so
  // the parts are "gran=4" and, from 7, "win=B". An empty text or a trailing comma yields an empty
  // part, which has no '=' and is refused.
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string_view part = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
      *error = "unknown adapter " + QuotedValue(part);
      return false;
    }
    const std::string_view key = part.substr(0, eq);
    const std::string_view value = part.substr(eq + 1);
    unsigned number = 0;
    // The seen flag is part of each condition, so a key given twice matches no branch and falls to
    // the last else, which refuses it.
    if (key == "gran" && !seen_gran) {
      if (!ParseNumber(value, 64, &number)) {
        *error = "bad granularity " + QuotedValue(value) + " (0..64 KB)";
        return false;
      }
      result.granularity_kb = static_cast<uint16_t>(number);
      seen_gran = true;
    } else if (key == "size" && !seen_size) {
      // Unlike the granularity, a window size of 0 is refused; ParseNumber checks only the upper
      // bound.
      if (!ParseNumber(value, 64, &number) || number == 0) {
        *error = "bad window size " + QuotedValue(value) + " (1..64 KB)";
        return false;
      }
      result.size_kb = static_cast<uint16_t>(number);
      seen_size = true;
    } else if (key == "win" && !seen_win) {
      if (value == "A" || value == "a") {
        result.window = 0;
      } else if (value == "B" || value == "b") {
        result.window = 1;
      } else if (value == "none") {
        result.window = -1;
      } else {
        *error = "bad window " + QuotedValue(value) + " (A, B or none)";
        return false;
      }
      seen_win = true;
    } else {
      *error = "unknown or repeated part " + QuotedValue(part);
      return false;
    }
    // Tested after the part is handled, so that the last one, which has no comma behind it, is
    // still read.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  *adapter = result;
  return true;
}

namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kSettingsFile = false;  // a page takes its settings from its address
#else
constexpr bool kSettingsFile = true;
#endif

// The readers of the table's rows.

// The backends Start offers (ReadSettings is given them), by which
// PCHOST_VIDEO is read; any other name is refused with the names of the
// table.
std::span<const VideoChoice> g_backends;

// Collects the names while it searches, so that a miss can list them: three backends a, b and c
// read "a, b or c". The row returned belongs to the caller of ReadSettings, as g_backends is only
// a view.
const VideoChoice* FindVideo(std::string_view name, std::string* error) {
  std::string names;
  for (size_t i = 0; i < g_backends.size(); ++i) {
    if (name == g_backends[i].name) return &g_backends[i];
    if (i > 0) names += i + 1 == g_backends.size() ? " or " : ", ";
    names += g_backends[i].name;
  }
  *error = QuotedValue(name) + " is not " + names;
  return nullptr;
}

// Runs after ReadSettings has already looked up the same variable, and so stores the same name
// again. When the variable is unset this is not called and the first backend's name stays.
bool ReadVideo(std::string_view value, Settings* s, std::string* error) {
  const VideoChoice* backend = FindVideo(value, error);
  if (backend == nullptr) return false;
  s->video = backend->name;
  return true;
}

bool ReadTime(std::string_view value, Settings* s, std::string* error) {
  if (!ParseClock(value, &s->clock_hundredths)) {
    *error = QuotedValue(value) + " is not a time HH:MM:SS.hh";
    return false;
  }
  // Midnight is 0, the same as the default, so only this flag tells a given 00:00:00.00 from none.
  s->clock_given = true;
  return true;
}

// A path or a prefix: whoever opens it says what is wrong with it.
template <std::string Settings::*field>
bool ReadText(std::string_view value, Settings* s, std::string*) {
  s->*field = value;
  return true;
}

bool ReadSnapshotName(std::string_view value, Settings* s, std::string* error) {
  const std::string fault = SnapshotNameFault(value);
  // Stored, an empty name would mean that no snapshot is wanted, so it is refused here instead of
  // being silently dropped.
  if (value.empty() || !fault.empty()) {
    *error = QuotedValue(value) + " is not a snapshot name (it " +
             (fault.empty() ? std::string("is empty") : fault) + ")";
    return false;
  }
  s->snapshot_exit = value;
  return true;
}

bool ReadAdapter(std::string_view value, Settings* s, std::string* error) {
  return ParseAdapter(value, &s->adapter, error);
}

// The field may be a bool or an int: for fullscreen the result becomes 0 or 1, which leaves its
// default of -1 to mean not given.
template <auto field>
bool ReadSwitch(std::string_view value, Settings* s, std::string* error) {
  if (value != "0" && value != "1") {
    *error = QuotedValue(value) + " is not 0 or 1";
    return false;
  }
  s->*field = value == "1";
  return true;
}

// A whole number of digits alone from `low` to `high`: `what` names it.
bool ReadRange(std::string_view value, unsigned low, unsigned high, const char* what, int* number,
               std::string* error) {
  unsigned v = 0;
  // v is compared with low only after ParseNumber has filled it. *number is written on success
  // alone, so a scale that is not given stays 0, a value the range 1..16 never produces.
  if (!ParseNumber(value, high, &v) || v < low) {
    *error = QuotedValue(value) + " is not a " + what + " " + std::to_string(low) + ".." +
             std::to_string(high);
    return false;
  }
  *number = static_cast<int>(v);
  return true;
}

bool ReadScale(std::string_view value, Settings* s, std::string* error) {
  return ReadRange(value, 1, 16, "scale", &s->scale, error);
}

bool ReadVolume(std::string_view value, Settings* s, std::string* error) {
  return ReadRange(value, 0, 100, "volume", &s->volume, error);
}

// docs/pc-layer.md's table, in its order.
constexpr SettingRow kSettingTable[] = {
    {"PCHOST_VIDEO", ReadVideo, kInManual, "",
     "`window`, `headless`, `none` (`web` in place of `window` in the web edition)",
     "`window` (`web`)",
     "the backend: an SDL window with sound and keyboard (in the web edition the page's canvas); "
     "no window, virtual time and keys from a script; or a PC with no display adapter at all "
     "(virtual time, text only)"},
    {"PCHOST_KEYS", ReadText<&Settings::keys_path>, kInManual, "", "a file path", "no keys",
     "the key script (below), for `headless` and `none`"},
    {"PCHOST_CLOCK", ReadTime, kInManual, "", "`HH:MM:SS.hh`", "`00:00:00.00`",
     "the time of day at start, for `headless` and `none`, and for a recording the window plays "
     "(below); otherwise the window backend uses the host's local time"},
    {"PCHOST_SNAPSHOT_EXIT", ReadSnapshotName, kInManual, "", "a name", "none",
     "also write the snapshot NAME when the program ends"},
    {"PCHOST_ADAPTER", ReadAdapter, kInManual, "",
     "`vga`, `novesa`, `nodcc`, or `gran=G,size=S,win=A\\|B\\|none`", "`vga`",
     "the adapter of `headless`: VGA with VESA (window granularity 64 KB, size 64 KB, window A); "
     "VGA without VESA; a BIOS that does not know the display combination call; or a VESA "
     "adapter with that granularity (0..64), window size (1..64) and usable window (each part "
     "optional)"},
    {"PCHOST_FULLSCREEN", ReadSwitch<&Settings::fullscreen>, kInManual | kInFile, "fullscreen",
     "`0`, `1`", "the program's choice", "the window backend's full screen"},
    {"PCHOST_SCALE", ReadScale, kInManual | kInFile, "", "`1` .. `16`", "fitted to the screen",
     "the window backend's scale"},
    {"PCHOST_VOLUME", ReadVolume, kInManual | kInFile, "volume", "`0` .. `100`", "`50`",
     "the speaker's loudness (the square wave's level scaled by VALUE / 50; at 0 the audio "
     "device is never opened)"},
    {"PCHOST_FOCUS_PAUSE", ReadSwitch<&Settings::focus_pause>, kInManual | kInFile, "focus_pause",
     "`0`, `1`", "`1`", "suspend the PC while its window has no focus or is minimised (below)"},
    {"PCHOST_SNAPSHOT", ReadText<&Settings::snapshot_prefix>, kInManual | kInFile, "",
     "a path prefix", "`snap-`", "snapshot files are PREFIX + name + `.png` or `.txt`"},
    {"PCHOST_RECORD", ReadText<&Settings::record_path>, kInManual, "", "a file path", "none",
     "the window or web backend writes the program's input there as a key script while it runs: "
     "a recording (below)"},
    {"PCHOST_PLAY", ReadText<&Settings::play_path>, kInManual, "", "a file path", "none",
     "the window or web backend plays that recording (any key script) instead of the player's "
     "keys"},
    // Checked where the window backend opens it: refused when it cannot be
    // written.
    {"PCHOST_PACING_LOG", ReadText<&Settings::pacing_log>, 0, "", "a file path", "none",
     "the window backend records the time of every retrace the program waited for and writes "
     "them there at the end (`bench/pc_pacing.sh` reads them)"},
};

// Where the values come from: the environment, or one line of the file.
struct Source {
  // Returns null for a setting that is not given. The text must stay valid until the row's reader
  // has run.
  std::function<const char*(const char*)> get;
  std::string where;  // put before a refusal ("" for the environment)
};

void ReadFrom(const Source& source, Settings* settings) {
  for (const SettingRow& row : kSettingTable) {
    const char* value = source.get(row.name);
    std::string error;
    // Null is tested first because a string_view cannot be made from it; the default then stays. A
    // variable set to nothing is not null: its reader gets "", which ReadText accepts and
    // ReadScale refuses.
    if (value != nullptr && !row.read(value, settings, &error)) {
      RefuseSetting(source.where + row.name + ": " + error);
    }
  }
}

// The pointer leads into `values`, so it holds only while that list lives unchanged.
const char* FindValue(const SettingValues& values, const char* name) {
  for (const auto& [n, v] : values) {
    if (n == name) return v.c_str();
  }
  return nullptr;
}

}  // namespace

std::span<const SettingRow> SettingTable() {
  return kSettingTable;
}

const SettingRow* FindSetting(std::string_view name) {
  for (const SettingRow& row : kSettingTable) {
    // Compares the text exactly, so a name in lower case is not found.
    if (row.name == name) return &row;
  }
  return nullptr;
}

// `backends` must not be empty, since its first entry is the default, and g_backends has to be set
// before any lookup by FindVideo.
void ReadSettings(std::string_view program, std::span<const VideoChoice> backends) {
  Settings s;
  s.program = program;
  g_backends = backends;
  // PCHOST_VIDEO stands only in the environment and comes first: the file
  // is the display's, and headless and no-display runs are a test's or a
  // script's, which must not depend on the person running them.
  const VideoChoice* backend = &backends.front();
  if (const char* video = std::getenv("PCHOST_VIDEO")) {
    std::string error;
    backend = FindVideo(video, &error);
    // RefuseSetting does not return, so backend is not null from here on.
    if (backend == nullptr) RefuseSetting("PCHOST_VIDEO: " + error);
  }
  s.video = backend->name;
  SettingValues file;
  // Without a display the file is not even opened, so a bad line in it cannot stop a headless run.
  // The program's name is passed along because GetSettings does not hold it yet.
  if (kSettingsFile && backend->display) file = ReadSettingsFile(program);
  ReadFrom({[&](const char* name) {
              const char* value = std::getenv(name);
              // A variable set to nothing still hides the file's value, since getenv gives "" for
              // it and null only when it is unset.
              return value != nullptr ? value : FindValue(file, name);
            },
            ""},
           &s);
  // A recording is made and played on the real clock of the window or the
  // page; headless plays a recording as the key script it is (PCHOST_KEYS).
  if (!backend->display) {
    // Tests for text, not for presence: PCHOST_RECORD set to nothing counts as no recording and
    // passes.
    if (!s.record_path.empty()) RefuseSetting("PCHOST_RECORD: only the window records");
    if (!s.play_path.empty()) {
      RefuseSetting("PCHOST_PLAY: only the window plays; headless, give it as PCHOST_KEYS");
    }
  }
  if (!s.record_path.empty() && !s.play_path.empty()) {
    RefuseSetting("PCHOST_RECORD and PCHOST_PLAY: a run records or plays, not both");
  }
  g_settings = s;
}

}  // namespace pc::detail
