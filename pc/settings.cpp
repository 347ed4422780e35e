// Reading and checking the PCHOST_* settings of the layer.
#include "pc/settings.h"

#include <cstdio>
#include <cstdlib>

namespace pc::detail {

namespace {

Settings g_settings;

bool ParseNumber(std::string_view text, unsigned max, unsigned* value) {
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

bool ParseTwoDigits(std::string_view text, unsigned max, unsigned* value) {
  return text.size() == 2 && ParseNumber(text, max, value);
}

const char* Get(const char* name) {
  const char* value = std::getenv(name);
  return value;
}

}  // namespace

const Settings& GetSettings() {
  return g_settings;
}

std::string QuotedValue(std::string_view value) {
  constexpr size_t kLongest = 80;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : value.substr(0, kLongest)) {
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

void RefuseSetting(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  std::exit(kRefusedExitCode);
}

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
    if (key == "gran" && !seen_gran) {
      if (!ParseNumber(value, 64, &number)) {
        *error = "bad granularity " + QuotedValue(value) + " (0..64 KB)";
        return false;
      }
      result.granularity_kb = static_cast<uint16_t>(number);
      seen_gran = true;
    } else if (key == "size" && !seen_size) {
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
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  *adapter = result;
  return true;
}

void ReadSettings() {
  Settings s;
  if (const char* v = Get("PCHOST_VIDEO")) {
    const std::string_view video = v;
    if (video != "window" && video != "headless" && video != "none") {
      RefuseSetting("PCHOST_VIDEO: " + QuotedValue(video) + " is not window, headless or none");
    }
    s.video = video;
  }
  if (const char* v = Get("PCHOST_CLOCK")) {
    if (!ParseClock(v, &s.clock_hundredths)) {
      RefuseSetting("PCHOST_CLOCK: " + QuotedValue(v) + " is not a time HH:MM:SS.hh");
    }
  }
  if (const char* v = Get("PCHOST_KEYS")) s.keys_path = v;
  if (const char* v = Get("PCHOST_SNAPSHOT")) s.snapshot_prefix = v;
  if (const char* v = Get("PCHOST_SNAPSHOT_EXIT")) {
    const std::string_view name = v;
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
      RefuseSetting("PCHOST_SNAPSHOT_EXIT: " + QuotedValue(name) +
                    " is not a snapshot name (no \"/\" or \"..\")");
    }
    s.snapshot_exit = name;
  }
  if (const char* v = Get("PCHOST_ADAPTER")) {
    std::string error;
    if (!ParseAdapter(v, &s.adapter, &error)) RefuseSetting("PCHOST_ADAPTER: " + error);
  }
  if (const char* v = Get("PCHOST_FULLSCREEN")) {
    const std::string_view value = v;
    if (value != "0" && value != "1")
      RefuseSetting("PCHOST_FULLSCREEN: " + QuotedValue(value) + " is not 0 or 1");
    s.fullscreen = value == "1" ? 1 : 0;
  }
  if (const char* v = Get("PCHOST_SCALE")) {
    unsigned scale = 0;
    if (!ParseNumber(v, 16, &scale) || scale == 0) {
      RefuseSetting("PCHOST_SCALE: " + QuotedValue(v) + " is not a scale 1..16");
    }
    s.scale = static_cast<int>(scale);
  }
  g_settings = s;
}

}  // namespace pc::detail
