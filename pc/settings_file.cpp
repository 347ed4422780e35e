// SPDX-License-Identifier: MIT
// The window's settings file: reading it, and writing the window's choices
// back into it.
#include "pc/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/platform.h"
#include "pc/settings.h"
#include "pc/user_files.h"

namespace pc::detail {

namespace {

// The settings a user keeps for the window, "A, B and C": the headless ones
// belong to a test's or a script's own environment.
std::string FileNames() {
  std::vector<std::string_view> names;
  for (const SettingRow& row : SettingTable()) {
    if (row.places & kInFile) names.push_back(row.name);
  }
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

// Far beyond any settings file; a bound, so that a path that leads to an
// endless device cannot stall the start.
constexpr size_t kMostFileBytes = 1 << 20;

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

// One line of the text, as it stands.
struct TextLine {
  std::string_view body;  // without its line end
  std::string_view end;   // "\n", "\r\n", "\r" or "" (the last line, unended)
};

// Lines end with LF, CRLF or a bare CR, as editors on any system leave them.
std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    size_t next = end;
    if (next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    lines.push_back({text.substr(start, end - start), text.substr(end, next - end)});
    start = next;
  }
  return lines;
}

// The name a NAME=value line sets ("" for any other line).
std::string_view NameOf(std::string_view body) {
  const std::string_view line = Trimmed(body);
  const size_t equals = line.find('=');
  if (line.empty() || line.front() == '#' || equals == std::string_view::npos) return "";
  return Trimmed(line.substr(0, equals));
}

// Reads the file at `path` whole, never waiting on a FIFO or a device, and
// through no link of another user's: false with *error when it exists but
// cannot be read; an absent file is empty.
bool ReadWholeFile(const std::string& path, std::string* text, std::string* error) {
  if (ReadUserFile(path, kMostFileBytes, true, text, error)) return true;
  if (error->rfind("larger than", 0) == 0) *error = "larger than 1 MiB";
  return false;
}

}  // namespace

std::string SettingsFilePath() {
  const std::string folder = UserSettingsFolder();
  return folder.empty() ? "" : InFolder(folder, "pchost.conf");
}

bool ParseSettingsFile(std::string_view text, std::vector<FileSetting>* settings,
                       std::string* error) {
  settings->clear();
  std::string section;
  int number = 0;
  for (const TextLine& text_line : SplitLines(text)) {
    ++number;
    const std::string_view line = Trimmed(text_line.body);
    const std::string where = "line " + std::to_string(number) + ": ";
    // A value would end at it wherever it is handed on as a C string.
    if (line.find('\0') != std::string_view::npos) {
      *error = where + "holds a 0 byte";
      return false;
    }
    if (line.empty() || line.front() == '#') continue;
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
    const SettingRow* row = FindSetting(name);
    if (row == nullptr || (row->places & kInFile) == 0) {
      *error = where + QuotedValue(name) + " cannot be set here (only " + FileNames() + ")";
      return false;
    }
    settings->push_back(
        {number, section, std::string(name), std::string(Trimmed(line.substr(equals + 1)))});
  }
  return true;
}

SettingValues ReadSettingsFile(std::string_view program) {
  SettingValues values;
  const std::string path = SettingsFilePath();
  if (path.empty()) return values;
  std::string text, error;
  const std::string quoted = QuotedValue(path);
  if (!ReadWholeFile(path, &text, &error)) RefuseSetting(quoted + ": cannot be read: " + error);
  std::vector<FileSetting> lines;
  if (!ParseSettingsFile(text, &lines, &error)) RefuseSetting(quoted + ": " + error);
  for (const FileSetting& line : lines) {
    Settings scratch;
    if (!FindSetting(line.name)->read(line.value, &scratch, &error)) {
      RefuseSetting(quoted + ": line " + std::to_string(line.line) + ": " + line.name + ": " +
                    error);
    }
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

std::string SetInSettingsText(std::string_view text, std::string_view program,
                              const SettingValues& values) {
  const std::vector<TextLine> lines = SplitLines(text);
  // The program's lines that are not blank, and where its sections end
  // (after the last of them).
  std::vector<size_t> own;
  size_t last_own = std::string_view::npos;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = Trimmed(lines[i].body);
    std::string_view name;
    if (SectionOf(line, &name)) {
      inside = SameName(name, program);
      if (inside) last_own = i;
    } else if (inside && !line.empty()) {
      own.push_back(i);
      last_own = i;
    }
  }
  std::vector<std::string> bodies(lines.size());
  std::vector<std::string> added;  // lines for the end of the section
  for (const auto& setting : values) {
    const std::string& name = setting.first;
    const std::string& value = setting.second;
    const auto found = std::find_if(own.rbegin(), own.rend(),
                                    [&](size_t i) { return NameOf(lines[i].body) == name; });
    if (found != own.rend()) {
      bodies[*found] = name + "=" + value;
    } else {
      added.push_back(name + "=" + value);
    }
  }
  // New lines end as the line before them does (LF after an unended one).
  const auto EndAfter = [&lines](size_t i) {
    return i < lines.size() && !lines[i].end.empty() ? lines[i].end : std::string_view("\n");
  };
  const auto Ended = [](const std::vector<std::string>& added_lines, std::string_view end) {
    std::string text;
    for (const std::string& line : added_lines) text += line + std::string(end);
    return text;
  };
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += bodies[i].empty() ? std::string_view(lines[i].body) : bodies[i];
    out += i == last_own && !added.empty() ? EndAfter(i) : lines[i].end;
    if (i == last_own) out += Ended(added, EndAfter(i));
  }
  if (last_own == std::string_view::npos && !added.empty()) {
    const std::string_view end = EndAfter(lines.size() - 1);
    if (!out.empty()) {
      if (lines.back().end.empty()) out += end;
      out += end;
    }
    added.insert(added.begin(), "[" + std::string(program) + "]");
    out += Ended(added, end);
  }
  return out;
}

bool SaveSettings(const SettingValues& values) {
  const auto Complain = [](const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "pc: the window's settings were not saved: %s\n", what.c_str());
    return false;
  };
  // A section the file could not be read back with would refuse every later
  // start.
  const std::string& program = GetSettings().program;
  if (!SectionNameOk(program)) return Complain(QuotedValue(program) + " is not a section name");
  const std::string path = SettingsFilePath();
  if (path.empty()) return Complain("neither XDG_CONFIG_HOME nor HOME is an absolute path");
  std::string text, error;
  if (!ReadWholeFile(path, &text, &error)) return Complain(QuotedValue(path) + ": " + error);
  // A file that was made bad while the program ran is the user's: left alone.
  std::vector<FileSetting> lines;
  if (!ParseSettingsFile(text, &lines, &error)) return Complain(QuotedValue(path) + ": " + error);
  const std::string changed = SetInSettingsText(text, program, values);
  if (changed == text) return true;
  // The folders, as far as they are missing.
  // Folder by folder, so that the one that cannot be made is named.
  for (size_t at = 1; at < path.size(); ++at) {
    if (!IsPathSeparator(path[at])) continue;
    const std::string folder = path.substr(0, at);
    if (folder.back() == ':') continue;  // a drive
    if (!MakeFolders(folder, &error)) {
      return Complain(QuotedValue(folder) + error.substr(std::min(folder.size(), error.size())));
    }
  }
  // Mode and links as the file has them; no kill leaves more than a name
  // of its own, removed by the next save, as are an older version's
  // leftovers (pchost.conf.XXXXXX).
  if (!ReplaceFile(path, changed, &error, "pchost.conf.")) {
    return Complain(QuotedValue(path) + ": " + error);
  }
  return true;
}

}  // namespace pc::detail
