// SPDX-License-Identifier: MIT
// The settings file of the window backend: which lines it takes, how the
// environment and the program's section override its lines, how a bad line
// is refused, and how the window's choices are written back without losing
// a byte of what the user wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "pc/settings.h"
#include "pc/settings_file.h"
#include "pc/start.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"

namespace {

using pc::detail::FileSetting;
using Values = std::vector<std::pair<std::string, std::string>>;

TEST(SettingsFile, LinesItTakesAndRefuses) {
  struct Case {
    std::string_view text;
    const char* error;               // "" when the text is good
    std::vector<std::string> lines;  // "LINE SECTION NAME=VALUE" of each setting
  };
  const Case cases[] = {
      {"", "", {}},
      {"# a comment\n\n   \t\n  # indented comment\n", "", {}},
      {"PCHOST_VOLUME=30\n", "", {"1  PCHOST_VOLUME=30"}},
      {"  PCHOST_VOLUME \t=  30 \r\n", "", {"1  PCHOST_VOLUME=30"}},
      {"PCHOST_SNAPSHOT=/tmp/my shots/\n", "", {"1  PCHOST_SNAPSHOT=/tmp/my shots/"}},
      {"PCHOST_SCALE=\n", "", {"1  PCHOST_SCALE="}},  // the value is checked later
      {"PCHOST_VOLUME=30\n[KW]\nPCHOST_FULLSCREEN=0\n[ vorblix ]\nPCHOST_SCALE=2",
       "",
       {"1  PCHOST_VOLUME=30", "3 KW PCHOST_FULLSCREEN=0", "5 vorblix PCHOST_SCALE=2"}},
      {"PCHOST_FOCUS_PAUSE=0\nPCHOST_FOCUS_PAUSE=1\n",
       "",
       {"1  PCHOST_FOCUS_PAUSE=0", "2  PCHOST_FOCUS_PAUSE=1"}},
      {"\n\nvolume 30\n", "^line 3: not NAME=value, a \\[section\\] or a # comment$", {}},
      {"[]\n", "^line 1: \"\" is not a section name", {}},
      {"[K W]\n", "^line 1: \"K W\" is not a section name", {}},
      {"[KW\n", "^line 1: not NAME=value", {}},
      {"PCHOST_VOLUMNE=30\n",
       "^line 1: \"PCHOST_VOLUMNE\" cannot be set here \\(only PCHOST_FULLSCREEN, PCHOST_SCALE, "
       "PCHOST_VOLUME, PCHOST_FOCUS_PAUSE and PCHOST_SNAPSHOT\\)$",
       {}},
      {"PCHOST_VIDEO=headless\n", "^line 1: \"PCHOST_VIDEO\" cannot be set here", {}},
      {"PCHOST_KEYS=/tmp/k\n", "^line 1: \"PCHOST_KEYS\" cannot be set here", {}},
      {"=30\n", "^line 1: \"\" cannot be set here", {}},
      // Control bytes are shown, not sent to the terminal.
      {"PCHOST_\x1b[2J=1\n", "^line 1: \"PCHOST_\\\\x1B\\[2J\" cannot be set here", {}},
      // Lines end with LF, CRLF or a bare CR, mixed too.
      {"[KW]\rPCHOST_SCALE=2\r# note\rPCHOST_VOLUME=5\r\n\rPCHOST_FULLSCREEN=1\n",
       "",
       {"2 KW PCHOST_SCALE=2", "4 KW PCHOST_VOLUME=5", "6 KW PCHOST_FULLSCREEN=1"}},
      // A value does not end at a 0 byte: the line is refused.
      {std::string_view("PCHOST_VOLUME=5\0x\n", 18), "^line 1: holds a 0 byte$", {}},
  };
  for (const Case& c : cases) {
    std::vector<FileSetting> settings;
    std::string error;
    const bool ok = pc::detail::ParseSettingsFile(c.text, &settings, &error);
    if (*c.error != '\0') {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_TRUE(testing::internal::RE::PartialMatch(error, c.error)) << c.text << ": " << error;
      continue;
    }
    ASSERT_TRUE(ok) << c.text << ": " << error;
    std::vector<std::string> got;
    for (const FileSetting& s : settings) {
      got.push_back(std::to_string(s.line) + " " + s.section + " " + s.name + "=" + s.value);
    }
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST(SettingsFile, ChoicesAreWrittenIntoTheProgramsSectionOnly) {
  struct Case {
    const char* text;
    Values values;
    const char* want;
  };
  const Case cases[] = {
      {"", {{"PCHOST_FULLSCREEN", "0"}}, "[KW]\nPCHOST_FULLSCREEN=0\n"},
      {"# mine\nPCHOST_VOLUME=30\n",
       {{"PCHOST_FULLSCREEN", "0"}, {"PCHOST_SCALE", "2"}},
       "# mine\nPCHOST_VOLUME=30\n\n[KW]\nPCHOST_FULLSCREEN=0\nPCHOST_SCALE=2\n"},
      // An unended last line is ended before the new section.
      {"PCHOST_VOLUME=30", {{"PCHOST_SCALE", "2"}}, "PCHOST_VOLUME=30\n\n[KW]\nPCHOST_SCALE=2\n"},
      // The line of that name in the section takes the value, where it
      // stands, with its line end; the global line of that name stays.
      {"PCHOST_FULLSCREEN=1\r\n[KW]\r\n# full screen off\r\nPCHOST_FULLSCREEN = 1 \r\n# end\r\n",
       {{"PCHOST_FULLSCREEN", "0"}},
       "PCHOST_FULLSCREEN=1\r\n[KW]\r\n# full screen off\r\nPCHOST_FULLSCREEN=0\r\n# end\r\n"},
      // A new name joins the end of the section, before the blank lines
      // and the next section; another program's line of that name stays.
      {"[VORBLIX]\nPCHOST_SCALE=3\n[kw]\nPCHOST_VOLUME=10\n\n[VORBLIX]\nPCHOST_VOLUME=20\n",
       {{"PCHOST_SCALE", "1"}},
       "[VORBLIX]\nPCHOST_SCALE=3\n[kw]\nPCHOST_VOLUME=10\nPCHOST_SCALE=1\n\n[VORBLIX]\n"
       "PCHOST_VOLUME=20\n"},
      // Of two lines of the name the last is the one that counts.
      {"[KW]\nPCHOST_SCALE=2\n#PCHOST_SCALE=9\nPCHOST_SCALE=4\n",
       {{"PCHOST_SCALE", "5"}},
       "[KW]\nPCHOST_SCALE=2\n#PCHOST_SCALE=9\nPCHOST_SCALE=5\n"},
      // The section's last line, unended.
      {"[KW]\nPCHOST_VOLUME=10",
       {{"PCHOST_SCALE", "2"}},
       "[KW]\nPCHOST_VOLUME=10\nPCHOST_SCALE=2\n"},
      {"[KW]\n", {{"PCHOST_SCALE", "2"}}, "[KW]\nPCHOST_SCALE=2\n"},
      {"[KW]\nPCHOST_SCALE=2\n", {{"PCHOST_SCALE", "2"}}, "[KW]\nPCHOST_SCALE=2\n"},
      // A bare CR ends a line as LF does, and new lines end as the line
      // before them: never after the CR on the same line, nor in a comment.
      {"[KW]\r", {{"PCHOST_FULLSCREEN", "1"}}, "[KW]\rPCHOST_FULLSCREEN=1\r"},
      {"[KW]\r# note\r", {{"PCHOST_SCALE", "2"}}, "[KW]\r# note\rPCHOST_SCALE=2\r"},
      {"[KW]\rPCHOST_SCALE=3\r\n", {{"PCHOST_SCALE", "2"}}, "[KW]\rPCHOST_SCALE=2\r\n"},
      {"PCHOST_VOLUME=30\r", {{"PCHOST_SCALE", "2"}}, "PCHOST_VOLUME=30\r\r[KW]\rPCHOST_SCALE=2\r"},
      {"# mine\r\n", {{"PCHOST_SCALE", "2"}}, "# mine\r\n\r\n[KW]\r\nPCHOST_SCALE=2\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::detail::SetInSettingsText(c.text, "KW", c.values), c.want) << c.text;
  }
}

// A private folder as XDG_CONFIG_HOME, with a settings file of `text`.
std::string ConfigWith(const std::string& text) {
  // TempDir ends in a slash, so the names are joined without one. The unnamed stream is closed at
  // the end of its statement, so the whole text is on disk before any settings are read, and
  // binary mode keeps its line ends as given.
  const std::string config = pc_test::TempDir();
  std::filesystem::create_directories(config + "vorblix");
  std::ofstream(config + "vorblix/pchost.conf", std::ios::binary) << text;
  pc_test::SetEnv("XDG_CONFIG_HOME", config);
  return config;
}

void ReportSettings(const char* video, const char* program) {
  pc_test::SetEnv("PCHOST_VIDEO", video);
  pc::detail::ReadSettings(program, pc::detail::VideoChoices());
  const pc::detail::Settings& s = pc::detail::GetSettings();
  std::fprintf(stderr, "volume %d scale %d fullscreen %d pause %d\n", s.volume, s.scale,
               s.fullscreen, s.focus_pause);
  std::exit(0);
}

TEST(SettingsFileDeathTest, TheEnvironmentAndTheSectionWinOverTheFile) {
  // For VORBLIX the volume 30 comes from the lines above the sections, the scale 3 replaces their
  // 2, and the pause is its section's 0. Fullscreen stays -1, which stands for no choice made,
  // since only [KW] sets it.
  const std::string text =
      "PCHOST_VOLUME=30\nPCHOST_SCALE=2\n[VORBLIX]\nPCHOST_SCALE=3\nPCHOST_FOCUS_PAUSE=0\n"
      "[KW]\nPCHOST_FULLSCREEN=0\n";
  struct Case {
    const char* video;
    const char* program;
    const char* volume;  // the environment's PCHOST_VOLUME ("": none)
    const char* want;
  };
  // The last two cases show the values without the file: volume 50, scale 0, fullscreen -1 and
  // pause 1. In the last one the environment's 70 still counts, as only the file is passed over.
  const Case cases[] = {
      {"", "VORBLIX", "", "^volume 30 scale 3 fullscreen -1 pause 0\n$"},
      {"window", "vorblix", "", "^volume 30 scale 3 fullscreen -1 pause 0\n$"},
      {"", "KW", "", "^volume 30 scale 2 fullscreen 0 pause 1\n$"},
      {"", "other", "", "^volume 30 scale 2 fullscreen -1 pause 1\n$"},
      {"", "KW", "0", "^volume 0 scale 2 fullscreen 0 pause 1\n$"},
      // Runs without a window leave the file alone.
      {"headless", "KW", "", "^volume 50 scale 0 fullscreen -1 pause 1\n$"},
      {"none", "KW", "70", "^volume 70 scale 0 fullscreen -1 pause 1\n$"},
  };
  for (const Case& c : cases) {
    // The folder and the variables are made in the child, so no case sees what another one set.
    EXPECT_EXIT(
        {
          ConfigWith(text);
          pc_test::SetEnv("PCHOST_VOLUME", c.volume);
          ReportSettings(c.video, c.program);
        },
        testing::ExitedWithCode(0), c.want)
        << c.video << " " << c.program << " " << c.volume;
  }
}

TEST(SettingsFileDeathTest, ABadLineIsRefusedNamingTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* message;  // after "PATH: "
  };
  const Case cases[] = {
      {"# ok\nPCHOST_VOLUME=101\n", "line 2: PCHOST_VOLUME: \"101\" is not a volume 0..100\n$"},
      // Checked though the environment overrides it, and in another
      // program's section.
      {"[OTHER]\nPCHOST_SCALE=0\n", "line 2: PCHOST_SCALE: \"0\" is not a scale 1..16\n$"},
      {"PCHOST_FOCUS_PAUSE=off\n", "line 1: PCHOST_FOCUS_PAUSE: \"off\" is not 0 or 1\n$"},
      {"PCHOST_FULLSCREEN=yes\n", "line 1: PCHOST_FULLSCREEN: \"yes\" is not 0 or 1\n$"},
      {"fullscreen\n", "line 1: not NAME=value, a \\[section\\] or a # comment\n$"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          const std::string config = ConfigWith(c.text);
          pc_test::SetEnv("PCHOST_SCALE", "2");
          ReportSettings("", "KW");
        },
        testing::ExitedWithCode(125), std::string("^\"/.*/vorblix/pchost\\.conf\": ") + c.message)
        << c.text;
  }
  EXPECT_EXIT(
      {
        const std::string config = pc_test::TempDir();
        std::filesystem::create_directories(config + "vorblix/pchost.conf");
        pc_test::SetEnv("XDG_CONFIG_HOME", config);
        ReportSettings("window", "KW");
      },
      testing::ExitedWithCode(125),
      "^\"/.*/vorblix/pchost\\.conf\": cannot be read: not a regular file\n$")
      << "a folder in the file's place";
}

TEST(SettingsFile, ItsPlace) {
  struct Case {
    const char* config;
    const char* home;
    const char* want;
  };
  // Either variable counts only as an absolute path, and XDG_CONFIG_HOME goes before HOME. With
  // neither usable the path is empty: there is no settings file.
  const Case cases[] = {
      {"/c", "/h", "/c/vorblix/pchost.conf"},
      {"", "/h", "/h/.config/vorblix/pchost.conf"},
      {"relative", "/h", "/h/.config/vorblix/pchost.conf"},  // ignored, as XDG says
      {"", "", ""},
      {"", "h", ""},
  };
  // These cases run in the test process itself, so the variables must be put back. They are copied
  // into strings because the pointer getenv returns may not survive the next setenv.
  const std::string config = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    pc_test::SetEnv("XDG_CONFIG_HOME", c.config);
    pc_test::SetEnv("HOME", c.home);
    // EXPECT_EQ lets the loop go on after a mismatch. An ASSERT would leave the test before the
    // variables are restored, and later tests would read their settings from the wrong place.
    EXPECT_EQ(pc::detail::SettingsFilePath(), c.want) << c.config << " " << c.home;
  }
  pc_test::SetEnv("XDG_CONFIG_HOME", config);
  pc_test::SetEnv("HOME", home);
}

class SettingsSave : public testing::Test {
 protected:
  void SetUp() override {
    config_ = pc_test::TempDir() + "config";
    pc_test::SetEnv("XDG_CONFIG_HOME", config_);
    pc_test::SetEnv("PCHOST_VIDEO", "headless");
    pc::detail::ReadSettings("VORBLIX", pc::detail::VideoChoices());
  }
  void TearDown() override { pc_test::SetEnv("PCHOST_VIDEO", ""); }
  std::string File() const { return config_ + "/vorblix/pchost.conf"; }
  std::string config_;
};

TEST_F(SettingsSave, MakesTheFoldersAndTheFile) {
  ASSERT_TRUE(pc::detail::SaveSettings({{"PCHOST_FULLSCREEN", "1"}}));
  EXPECT_EQ(support::ReadFile(File()), "[VORBLIX]\nPCHOST_FULLSCREEN=1\n");
  struct stat folder {};
  ASSERT_EQ(stat((config_ + "/vorblix").c_str(), &folder), 0);
  // The mask leaves only the permission bits of st_mode, which also holds the file type. The new
  // folder must be open to its owner alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // Nothing left beside it.
  int entries = 0;
  // A save that wrote a second file first and did not clear it away would show here as another
  // entry.
  for (const auto& entry : std::filesystem::directory_iterator(config_ + "/vorblix")) {
    EXPECT_EQ(entry.path().filename(), "pchost.conf");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsSave, KeepsTheUsersLinesTheFilesModeAndItsLink) {
  std::filesystem::create_directories(config_ + "/vorblix");
  const std::string real = config_ + "/dotfiles.conf";
  std::ofstream(real, std::ios::binary) << "# my settings\nPCHOST_VOLUME=20\n";
  // The mode is set outright because a new file's mode depends on the umask. 0640 is neither the
  // usual 0644 nor a private 0600, so a file made anew would hardly have it by chance.
  chmod(real.c_str(), 0640);
  ASSERT_EQ(symlink(real.c_str(), File().c_str()), 0);
  ASSERT_TRUE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_EQ(support::ReadFile(real),
            "# my settings\nPCHOST_VOLUME=20\n\n[VORBLIX]\nPCHOST_SCALE=2\n");
  // Renaming a new file onto the link's own path would put a regular file in its place and leave
  // dotfiles.conf with the old text; the save has to reach the file behind the link.
  EXPECT_TRUE(std::filesystem::is_symlink(File()));
  struct stat file {};
  ASSERT_EQ(stat(real.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0640u);
}

TEST_F(SettingsSave, LeavesABadFileABadSectionAndAnUnwritablePlaceAlone) {
  std::filesystem::create_directories(config_ + "/vorblix");
  std::ofstream(File(), std::ios::binary) << "volume 20\n";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      testing::internal::GetCapturedStderr(),
      "^pc: the window's settings were not saved: .*pchost.conf\": line 1: .*\n$"));
  EXPECT_EQ(support::ReadFile(File()), "volume 20\n");

  // A title that is no section name.
  pc::detail::ReadSettings("My Game", pc::detail::VideoChoices());
  std::filesystem::remove(File());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pc: the window's settings were not saved: \"My Game\" is not a section name\n");
  EXPECT_FALSE(std::filesystem::exists(File()));

  // A file where the folder should be.
  const std::string blocked = pc_test::TempDir() + "file";
  std::ofstream(blocked) << "";
  pc_test::SetEnv("XDG_CONFIG_HOME", blocked);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_TRUE(testing::internal::RE::PartialMatch(testing::internal::GetCapturedStderr(),
                                                  "^pc: the window's settings were not saved: "));
}

// A settings file without write permission is the user's word: not
// rewritten, not even by root, with one line saying so.
TEST_F(SettingsSave, LeavesAReadOnlyFileAloneWithOneLine) {
  std::filesystem::create_directories(config_ + "/vorblix");
  std::ofstream(File(), std::ios::binary) << "[VORBLIX]\nPCHOST_SCALE=3\n";
  chmod(File().c_str(), 0444);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "pc: the window's settings were not saved: \"" + File() + "\": read-only\n");
  EXPECT_EQ(support::ReadFile(File()), "[VORBLIX]\nPCHOST_SCALE=3\n");
  EXPECT_EQ(support::Entries(config_ + "/vorblix"), std::set<std::string>{"pchost.conf"});
}

// What a kill during an earlier write-back left beside the file goes with
// the next one: an older version's pchost.conf.XXXXXX a minute old, and the
// hidden name of a writer that is gone.
TEST_F(SettingsSave, RemovesWhatKilledWriteBacksLeft) {
  std::filesystem::create_directories(config_ + "/vorblix");
  const std::string folder = config_ + "/vorblix/";
  const std::string hidden =
      support::SaveLeftoverName(".pchost.conf.save-", support::GoneProcess());
  const timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  for (const std::string name : {"pchost.conf.aB3dE9", "pchost.conf.Zz0000", hidden.c_str()}) {
    std::ofstream(folder + name) << "[VORBLIX]\n";
    if (name != hidden) utimes((folder + name).c_str(), long_ago);
  }
  ASSERT_TRUE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_EQ(support::Entries(config_ + "/vorblix"), std::set<std::string>{"pchost.conf"});
}

// A FIFO, or someone else's link, in the settings file's place: the start
// is refused at once with one line, the path shown as the settings show a
// user's bytes, and the write-back leaves it alone.
TEST(SettingsFileDeathTest, AFifoOrSomeoneElsesLinkIsRefusedWithoutWaiting) {
  // An escape and a newline in the folder's name stay on the one line.
  const std::string config = pc_test::TempDir() + "odd\x1B[2J\nname";
  std::filesystem::create_directories(config + "/vorblix");
  const std::string file = config + "/vorblix/pchost.conf";
  const std::string shown = pc::detail::QuotedValue(file);
  ASSERT_EQ(shown.find('\n'), std::string::npos);
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  std::string pattern;
  for (const char c : shown + ": cannot be read: not a regular file\n") {
    if (std::string_view("\\[]().*+?^$|{}").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  EXPECT_EXIT(
      {
        pc_test::SetEnv("XDG_CONFIG_HOME", config);
        ReportSettings("window", "KW");
      },
      testing::ExitedWithCode(125), "^" + pattern + "$");
  if (geteuid() != 0) return;
  const char* before = getenv("XDG_CONFIG_HOME");
  const std::string config_before = before != nullptr ? before : "";
  std::filesystem::remove(file);
  const std::string notes = config + "/notes";
  std::ofstream(notes) << "my notes\n";
  ASSERT_EQ(symlink(notes.c_str(), file.c_str()), 0);
  ASSERT_EQ(lchown(file.c_str(), 4242, 4242), 0);
  EXPECT_EXIT(
      {
        pc_test::SetEnv("XDG_CONFIG_HOME", config);
        ReportSettings("window", "KW");
      },
      testing::ExitedWithCode(125), "cannot be read: a link of another user's\n$");
  pc_test::SetEnv("XDG_CONFIG_HOME", config);
  pc_test::SetEnv("PCHOST_VIDEO", "headless");
  pc::detail::ReadSettings("VORBLIX", pc::detail::VideoChoices());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(pc::detail::SaveSettings({{"PCHOST_SCALE", "2"}}));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("a link of another user's\n"),
            std::string::npos);
  EXPECT_EQ(support::ReadFile(notes), "my notes\n");
  pc_test::SetEnv("PCHOST_VIDEO", "");
  pc_test::SetEnv("XDG_CONFIG_HOME", config_before);
}

}  // namespace
