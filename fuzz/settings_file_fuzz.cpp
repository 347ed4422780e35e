// SPDX-License-Identifier: MIT
// Fuzz target for the settings file's parser and its rewrite together: the
// first byte chooses the program and the window's choices to write back,
// the rest is the file. Of every file the parser takes, the rewrite must be
// taken again, must give the program the new values, and must keep every
// other line byte for byte, its line end included: the lines it adds are
// the new settings, the program's section header and a blank line before
// it, and the only line it changes is the one of a name it sets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/settings_file.h"

namespace {

using pc::detail::FileSetting;
using pc::detail::SettingValues;

void Require(bool condition) {
  if (!condition) std::abort();
}

// A line with its end, split here on its own: LF, CRLF or a bare CR.
struct Line {
  std::string_view body, end;
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    size_t next = end;
    if (next < text.size())
      next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    lines.push_back({text.substr(at, end - at), text.substr(end, next - end)});
    at = next;
  }
  return lines;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name a line sets, as the parser reads it ("" for any other line).
std::string_view NameOf(std::string_view body) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!body.empty() && blank(body.front())) body.remove_prefix(1);
  if (body.empty() || body.front() == '#' || body.front() == '[') return "";
  std::string_view name = body.substr(0, body.find('='));
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  return name;
}

bool SetsOne(std::string_view body, const SettingValues& values) {
  for (const auto& [name, value] : values) {
    if (body == name + "=" + value) return true;
  }
  return false;
}

bool IsNamed(std::string_view name, const SettingValues& values) {
  for (const auto& value : values) {
    if (value.first == name) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  static const char* const kPrograms[] = {"VORBLIX", "KW", "vorblix", "kw"};
  const std::string program = kPrograms[choice & 3];
  SettingValues values;
  if (choice & 4) values.emplace_back("PCHOST_FULLSCREEN", (choice & 8) ? "1" : "0");
  if (choice & 16) values.emplace_back("PCHOST_SCALE", std::to_string(1 + (choice >> 5)));
  if (choice & 32) values.emplace_back("PCHOST_VOLUME", std::to_string(choice >> 1));

  std::vector<FileSetting> settings;
  std::string error;
  if (!pc::detail::ParseSettingsFile(text, &settings, &error)) return 0;
  const std::string out = pc::detail::SetInSettingsText(text, program, values);
  Require(pc::detail::ParseSettingsFile(out, &settings, &error));

  // The program reads each new value: the last line of the name in its
  // sections counts.
  for (const auto& [name, value] : values) {
    const FileSetting* last = nullptr;
    for (const FileSetting& s : settings) {
      if (s.name == name && SameLetters(s.section, program)) last = &s;
    }
    Require(last != nullptr && last->value == value);
  }

  // Every line of the old text in the new one, in order: the same bytes, or
  // a line of a name that is set, now setting it, with the same line end
  // (the old text's last line, unended, may be ended now). Anything else
  // in the new text is added.
  const std::vector<Line> before = Lines(text), after = Lines(out);
  const std::string header = "[" + program + "]";
  size_t next = 0;
  for (const Line& line : after) {
    if (next < before.size()) {
      const Line& old = before[next];
      // The old text's last line, unended, may be ended now.
      const bool end_kept = line.end == old.end || (next + 1 == before.size() && old.end.empty());
      const bool same = line.body == old.body && end_kept;
      const bool set = IsNamed(NameOf(old.body), values) && SetsOne(line.body, values) && end_kept;
      if (same || set) {
        ++next;
        continue;
      }
    }
    Require(SetsOne(line.body, values) || line.body == header || line.body.empty());
  }
  Require(next == before.size());
  return 0;
}
