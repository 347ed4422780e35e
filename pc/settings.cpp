// SPDX-License-Identifier: MIT
// Reading and checking the PCHOST_* settings of the layer.
#include "pc/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "pc/failure_line.h"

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
  ShowFailureLine(line);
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

namespace {

// The display's backend: the desktop's window, or the page in a build for a
// browser.
#ifdef __EMSCRIPTEN__
constexpr std::string_view kDisplayVideo = "web";
constexpr bool kSettingsFile = false;  // a page takes its settings from its address
#else
constexpr std::string_view kDisplayVideo = "window";
constexpr bool kSettingsFile = true;
#endif

// Where the values come from: the environment, or one line of the file.
struct Source {
  std::function<const char*(const char*)> get;
  std::string where;  // put before a refusal ("" for the environment)
};

void ReadFrom(const Source& source, Settings* settings) {
  const auto& Get = source.get;
  const auto Refuse = [&](const std::string& line) { RefuseSetting(source.where + line); };
  Settings& s = *settings;
  if (const char* v = Get("PCHOST_VIDEO")) {
    const std::string_view video = v;
    if (video != kDisplayVideo && video != "headless" && video != "none") {
      Refuse("PCHOST_VIDEO: " + QuotedValue(video) + " is not " + std::string(kDisplayVideo) +
             ", headless or none");
    }
    s.video = video;
  }
  if (const char* v = Get("PCHOST_CLOCK")) {
    if (!ParseClock(v, &s.clock_hundredths)) {
      Refuse("PCHOST_CLOCK: " + QuotedValue(v) + " is not a time HH:MM:SS.hh");
    }
    s.clock_given = true;
  }
  if (const char* v = Get("PCHOST_KEYS")) s.keys_path = v;
  if (const char* v = Get("PCHOST_RECORD")) s.record_path = v;
  if (const char* v = Get("PCHOST_PLAY")) s.play_path = v;
  if (const char* v = Get("PCHOST_SNAPSHOT")) s.snapshot_prefix = v;
  if (const char* v = Get("PCHOST_SNAPSHOT_EXIT")) {
    const std::string_view name = v;
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
      Refuse("PCHOST_SNAPSHOT_EXIT: " + QuotedValue(name) +
             " is not a snapshot name (no \"/\" or \"..\")");
    }
    s.snapshot_exit = name;
  }
  if (const char* v = Get("PCHOST_ADAPTER")) {
    std::string error;
    if (!ParseAdapter(v, &s.adapter, &error)) Refuse("PCHOST_ADAPTER: " + error);
  }
  if (const char* v = Get("PCHOST_FULLSCREEN")) {
    const std::string_view value = v;
    if (value != "0" && value != "1")
      Refuse("PCHOST_FULLSCREEN: " + QuotedValue(value) + " is not 0 or 1");
    s.fullscreen = value == "1" ? 1 : 0;
  }
  if (const char* v = Get("PCHOST_SCALE")) {
    unsigned scale = 0;
    if (!ParseNumber(v, 16, &scale) || scale == 0) {
      Refuse("PCHOST_SCALE: " + QuotedValue(v) + " is not a scale 1..16");
    }
    s.scale = static_cast<int>(scale);
  }
  if (const char* v = Get("PCHOST_VOLUME")) {
    unsigned volume = 0;
    if (!ParseNumber(v, 100, &volume)) {
      Refuse("PCHOST_VOLUME: " + QuotedValue(v) + " is not a volume 0..100");
    }
    s.volume = static_cast<int>(volume);
  }
  if (const char* v = Get("PCHOST_FOCUS_PAUSE")) {
    const std::string_view value = v;
    if (value != "0" && value != "1")
      Refuse("PCHOST_FOCUS_PAUSE: " + QuotedValue(value) + " is not 0 or 1");
    s.focus_pause = value == "1";
  }
  // Checked where the window backend opens it: refused when it cannot be
  // written.
  if (const char* v = Get("PCHOST_PACING_LOG")) s.pacing_log = v;
}

// The settings a user keeps for the window: the headless ones belong to a
// test's or a script's own environment.
constexpr const char* kFileNames[] = {"PCHOST_FULLSCREEN", "PCHOST_SCALE", "PCHOST_VOLUME",
                                      "PCHOST_FOCUS_PAUSE", "PCHOST_SNAPSHOT"};
// Far beyond any settings file; a bound, so that a path that leads to an
// endless device cannot stall the start.
constexpr size_t kMostFileBytes = 1 << 20;

std::string g_program;  // the section ReadSettings was given

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The name of a "[NAME]" line, or false when the line is none.
bool SectionOf(std::string_view line, std::string_view* name) {
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  *name = Trimmed(line.substr(1, line.size() - 2));
  return true;
}

bool SectionNameOk(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// Reads the file at `path` whole: false with *error when it exists but
// cannot be read; an absent file is empty.
bool ReadSettingsFile(const std::string& path, std::string* text, std::string* error) {
  text->clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    *error = std::strerror(errno);
    return false;
  }
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text->size() <= kMostFileBytes) {
    text->append(buffer, got);
  }
  const bool failed = std::ferror(file) != 0;  // a folder opens, but cannot be read
  const int reason = errno;
  std::fclose(file);
  if (failed) {
    *error = std::strerror(reason);
    return false;
  }
  if (text->size() > kMostFileBytes) {
    *error = "larger than 1 MiB";
    return false;
  }
  return true;
}

const char* FindValue(const std::vector<std::pair<std::string, std::string>>& values,
                      const char* name) {
  for (const auto& [n, v] : values) {
    if (n == name) return v.c_str();
  }
  return nullptr;
}

// The file's values for the program: the lines before any section, then
// its own section's, each checked as the variable of its name would be.
std::vector<std::pair<std::string, std::string>> ReadFileValues(std::string_view program) {
  std::vector<std::pair<std::string, std::string>> values;
  const std::string path = SettingsFilePath();
  if (path.empty()) return values;
  std::string text, error;
  if (!ReadSettingsFile(path, &text, &error)) RefuseSetting(path + ": cannot be read: " + error);
  std::vector<FileSetting> lines;
  if (!ParseSettingsFile(text, &lines, &error)) RefuseSetting(path + ": " + error);
  for (const FileSetting& line : lines) {
    Settings scratch;
    ReadFrom({[&](const char* name) { return line.name == name ? line.value.c_str() : nullptr; },
              path + ": line " + std::to_string(line.line) + ": "},
             &scratch);
  }
  for (const bool own : {false, true}) {
    for (const FileSetting& line : lines) {
      const bool applies =
          own ? !line.section.empty() && SameName(line.section, program) : line.section.empty();
      if (!applies) continue;
      std::erase_if(values, [&](const auto& v) { return v.first == line.name; });
      values.emplace_back(line.name, line.value);
    }
  }
  return values;
}

}  // namespace

std::string SettingsFilePath() {
  // Relative paths in these variables are to be ignored, as the XDG base
  // directory rules say.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    return "";
  }
  return base + "/vorblix/pchost.conf";
}

bool ParseSettingsFile(std::string_view text, std::vector<FileSetting>* settings,
                       std::string* error) {
  settings->clear();
  std::string section;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    std::string_view name;
    if (SectionOf(line, &name)) {
      if (!SectionNameOk(name)) {
        *error = where + QuotedValue(name) + " is not a section name (letters, digits, _ - .)";
        return false;
      }
      section = name;
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      *error = where + "not NAME=value, a [section] or a # comment";
      return false;
    }
    name = Trimmed(line.substr(0, equals));
    bool known = false;
    for (const char* allowed : kFileNames) known = known || name == allowed;
    if (!known) {
      *error = where + QuotedValue(name) +
               " cannot be set here (only PCHOST_FULLSCREEN, PCHOST_SCALE, PCHOST_VOLUME, "
               "PCHOST_FOCUS_PAUSE and PCHOST_SNAPSHOT)";
      return false;
    }
    settings->push_back(
        {number, section, std::string(name), std::string(Trimmed(line.substr(equals + 1)))});
  }
  return true;
}

void ReadSettings(std::string_view program) {
  Settings s;
  g_program = program;
  // The file is the window's: headless and no-display runs are a test's or
  // a script's, and must not depend on the person running them.
  const char* video = std::getenv("PCHOST_VIDEO");
  std::vector<std::pair<std::string, std::string>> file;
  if (kSettingsFile && (video == nullptr || std::string_view(video) == "window")) {
    file = ReadFileValues(program);
  }
  ReadFrom({[&](const char* name) {
              const char* value = std::getenv(name);
              return value != nullptr ? value : FindValue(file, name);
            },
            ""},
           &s);
  // A recording is made and played on the real clock of the window or the
  // page; headless plays a recording as the key script it is (PCHOST_KEYS).
  if (s.video != "window" && s.video != kDisplayVideo) {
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

std::string SetInSettingsText(std::string_view text, std::string_view program,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  struct Line {
    std::string_view body;  // without its line end
    std::string_view end;   // "\n", "\r\n" or "" (the last line, unended)
  };
  std::vector<Line> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    size_t body_end = end;
    if (body_end > start && text[body_end - 1] == '\r') --body_end;
    lines.push_back({text.substr(start, body_end - start), text.substr(body_end, next - body_end)});
    start = next;
  }
  // Which lines belong to the program's sections, and where each ends (after
  // its last line that is not blank).
  std::vector<bool> own(lines.size(), false);
  int last_own = -1;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trimmed(lines[i].body);
    std::string_view name;
    if (SectionOf(line, &name)) {
      inside = SameName(name, program);
      if (inside) last_own = static_cast<int>(i);
      continue;
    }
    own[i] = inside;
    if (inside && !line.empty()) last_own = static_cast<int>(i);
  }
  std::vector<std::string> replaced(lines.size());
  std::vector<bool> is_replaced(lines.size(), false);
  std::string added;  // lines for the end of the section
  for (const auto& [name, value] : values) {
    int found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = Trimmed(lines[i].body);
      const size_t equals = line.find('=');
      if (own[i] && !line.empty() && line.front() != '#' && equals != std::string_view::npos &&
          Trimmed(line.substr(0, equals)) == name) {
        found = static_cast<int>(i);
      }
    }
    if (found >= 0) {
      replaced[static_cast<size_t>(found)] = name + "=" + value;
      is_replaced[static_cast<size_t>(found)] = true;
    } else {
      added += name + "=" + value + "\n";
    }
  }
  std::string out;
  const auto end_of = [&](size_t i) {
    return lines[i].end.empty() ? std::string_view("\n") : lines[i].end;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    out += is_replaced[i] ? std::string_view(replaced[i]) : lines[i].body;
    if (static_cast<int>(i) == last_own && !added.empty()) {
      out += end_of(i);
      out += added;
      if (i + 1 == lines.size()) return out;
      continue;
    }
    out += lines[i].end;
  }
  if (last_own < 0 && !added.empty()) {
    if (!out.empty()) {
      if (out.back() != '\n') out += '\n';
      out += '\n';
    }
    out += "[" + std::string(program) + "]\n" + added;
  }
  return out;
}

bool SaveSettings(const std::vector<std::pair<std::string, std::string>>& values) {
  const auto Complain = [](const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "pc: the window's settings were not saved: %s\n", what.c_str());
    return false;
  };
  // A section the file could not be read back with would refuse every later
  // start.
  if (!SectionNameOk(g_program)) return Complain(QuotedValue(g_program) + " is not a section name");
  std::string path = SettingsFilePath();
  if (path.empty()) return Complain("neither XDG_CONFIG_HOME nor HOME is an absolute path");
  std::string text, error;
  if (!ReadSettingsFile(path, &text, &error)) return Complain(path + ": " + error);
  // A file that was made bad while the program ran is the user's: left alone.
  std::vector<FileSetting> lines;
  if (!ParseSettingsFile(text, &lines, &error)) return Complain(path + ": " + error);
  const std::string changed = SetInSettingsText(text, g_program, values);
  if (changed == text) return true;
  // The folders, as far as they are missing; then the file behind a link,
  // so that a linked settings file stays linked.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return Complain(folder + ": " + std::strerror(errno));
    }
  }
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  struct stat old {};
  const bool existed = stat(path.c_str(), &old) == 0;
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Complain(temporary + ": " + std::strerror(errno));
  mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, existed ? (old.st_mode & 07777) : (0666 & ~mask)) == 0;
  for (size_t done = 0; ok && done < changed.size();) {
    const ssize_t wrote = write(fd, changed.data() + done, changed.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<size_t>(wrote);
  }
  ok = ok && fsync(fd) == 0;
  const int reason = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  const std::string why = std::strerror(ok ? errno : reason);
  unlink(temporary.c_str());
  return Complain(path + ": " + why);
}

}  // namespace pc::detail
