// SPDX-License-Identifier: MIT
// Inside the layer: the window's settings file, read at the start (its
// lines checked by the settings table of pc/settings.h, the environment
// winning over them) and rewritten at the end with the window's choices,
// every other byte kept, through a file renamed over the old one.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc::detail {

using SettingValues = std::vector<std::pair<std::string, std::string>>;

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

// The file's values for `program`: the lines before any section, then its
// own section's, the last of a name counting. Every line, in every section,
// is checked as the variable of its name would be; a file that cannot be
// read or holds a bad line ends the process as RefuseSetting does.
SettingValues ReadSettingsFile(std::string_view program);

// The file's text with each NAME=value of `values` set in the section
// [program]: the last line of that name there takes the new value, a name
// without one joins the end of the section, a missing section is added at
// the end. Every other byte stays as it was.
std::string SetInSettingsText(std::string_view text, std::string_view program,
                              const SettingValues& values);
// Writes `values` into the settings file's section of the program that
// ReadSettings was given, through a temporary file renamed over the old one.
// False, with one line on standard error, when the file cannot be written;
// the program's ending goes on as it was.
bool SaveSettings(const SettingValues& values);

}  // namespace pc::detail
