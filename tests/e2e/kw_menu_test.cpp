// SPDX-License-Identifier: MIT
// The menu script with the real copies of KW headless and a stand-in game
// that records how it was started and types the next menu key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/kw_run.h"

namespace {

struct MenuRun {
  support::RunResult result;
  std::string log;         // one line per game started
  std::string fullscreen;  // a line per game: its PCHOST_FULLSCREEN, or "unset"
  std::string dir;         // the run's folder: the copies, the pictures, the snapshots
};

struct MenuOptions {
  // Standard input a terminal, as in a shell (script(1) lends one), or the
  // empty pipe of a desktop launcher.
  bool terminal = true;
  // Without that: standard output a terminal all the same (a shell's
  // `</dev/null`), where the keyboard test has no keys to read.
  bool output_terminal = false;
  std::vector<std::pair<std::string, std::string>> env{};  // "./" begins a path in the run's folder
  std::string settings_file{};                             // under the run's folder, which is HOME
  std::string settings{};
};

// first_key is typed on the first menu; each game started types the next
// line of next_keys on the menu that follows it.
MenuRun RunMenu(const std::string& first_key, const std::string& next_keys,
                const std::string& menu_picture = "", const MenuOptions& how = {}) {
  const std::string dir = kwtest::RunDir();
  for (const char* file :
       {"kw3", "kw6", "kw8", "menu.gif", "games.gif", "back.gif", "nogame.gif"}) {
    support::CopyProgram(support::BuiltProgram(file), dir + "/" + file);
  }
  if (!menu_picture.empty())
    support::WriteFile(dir + (how.terminal || !how.output_terminal ? "/menu.gif" : "/games.gif"),
                       menu_picture);
  if (!how.settings_file.empty()) {
    const std::filesystem::path settings = dir + "/" + how.settings_file;
    std::filesystem::create_directories(settings.parent_path());
    support::WriteFile(settings.string(), how.settings);
  }
  support::WriteFile(dir + "/vorblix",
                     "#!/bin/sh\n"
                     "echo \"vorblix $*\" >> log\n"
                     "echo \"${PCHOST_FULLSCREEN-unset}\" >> fullscreen\n"
                     "printf '@10 tap %s\\n' \"$(head -n 1 next)\" > keys\n"
                     "sed -i 1d next\n");
  chmod((dir + "/vorblix").c_str(), 0755);  // a stand-in written here, not a copy
  support::WriteFile(dir + "/keys", "@10 tap " + first_key + "\n");
  support::WriteFile(dir + "/next", next_keys);
  const std::string menu = std::string(FIXTURE_DIR) + "/../../menu/menu.sh";
  support::RunOptions options;
  options.working_dir = dir;
  options.env = support::HeadlessSettings(dir + "/keys");
  for (auto [name, value] : how.env) {
    if (value.starts_with("./")) value = dir + value.substr(1);
    options.env.emplace_back(name, value);
  }
  MenuRun run;
  if (how.terminal) {
    // The terminal is standard input alone: what the menu writes goes to
    // files, unchanged by the terminal's line endings.
    options.args = {"-qec",
                    "exec sh '" + menu + "' '" + dir + "' >'" + dir + "/out' 2>'" + dir + "/err'",
                    "/dev/null"};
    run.result = support::RunProgram("/usr/bin/script", options);
    run.result.out = support::ReadFile(dir + "/out");
    run.result.err = support::ReadFile(dir + "/err");
  } else if (how.output_terminal) {
    options.args = {"-qec", "exec sh '" + menu + "' '" + dir + "' </dev/null 2>'" + dir + "/err'",
                    "/dev/null"};
    run.result = support::RunProgram("/usr/bin/script", options);
    run.result.err = support::ReadFile(dir + "/err");
  } else {
    options.args = {menu, dir};
    run.result = support::RunProgram("/bin/sh", options);
  }
  run.dir = dir;
  run.log = support::ReadFile(dir + "/log");
  run.fullscreen = support::ReadFile(dir + "/fullscreen");
  return run;
}

TEST(KwMenu, EscLeaves) {
  const auto run = RunMenu("Esc", "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.log, "");
}

TEST(KwMenu, GamesStartAndTheMenuComesBack) {
  const auto run = RunMenu("1", "1\nEsc\n");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.log, "vorblix \nvorblix \n");
}

TEST(KwMenu, WatchingBeforeAnyGameWasRecordedShowsAPageSayingSo) {
  // kw6 shows the page with the same script, whose 2 it does not take: it
  // runs out of keys after the snapshot, and the menu stops there.
  const auto run = RunMenu("2\n@90 snap page", "");
  EXPECT_EQ(run.result.exit_code, 124) << run.result.err;
  EXPECT_EQ(run.log, "") << "no game starts";
  const kwtest::KwRun page =
      kwtest::RunKw({.args = {"nogame.gif"},
                     .keys = "@5 snap page\n",
                     .files = {{"nogame.gif", support::ReadFile(BIN_DIR "/nogame.gif")}},
                     .program = "kw6"});
  const std::string shown = support::ReadFile(run.dir + "/snap-page.png");
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown, support::ReadFile(page.Snapshot("page", ".png")));
}

TEST(KwMenu, AnErrorOfKwIsNotTheKey1) {
  const auto run = RunMenu("1", "Esc\n", "not a picture");
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_EQ(run.log, "") << "the game must not start";
  EXPECT_NE(run.result.out.find("Pas un fichier GIF."), std::string::npos);
  EXPECT_NE(run.result.err.find("menu: KW could not show menu.gif"), std::string::npos);
}

TEST(KwMenu, ARefusedSettingIsNoMenuEntry) {
  // Refused before KW starts, with the layer's own code: no entry starts.
  for (const char* setting : {"PCHOST_CLOCK", "PCHOST_ADAPTER"}) {
    const auto run = RunMenu("1", "Esc\n", "", {.env = {{setting, "garbage"}}});
    EXPECT_EQ(run.result.exit_code, 125) << setting;
    EXPECT_EQ(run.log, "") << setting << ": the game must not start";
    EXPECT_EQ(run.result.err.rfind(std::string(setting) + ": ", 0), 0u) << run.result.err;
    EXPECT_EQ(run.result.err.find("menu:"), std::string::npos) << run.result.err;
  }
}

TEST(KwMenu, KeyboardTestThatCannotFinishStopsTheMenu) {
  // The keyboard test reads the same one-key script, runs out of keys and
  // ends with the layer's code 124: the menu stops instead of going round.
  const auto run = RunMenu("3", "");
  EXPECT_EQ(run.result.exit_code, 124);
  EXPECT_NE(run.result.out.find("Test de clavier:\r\nAL=51,AH=4"), std::string::npos)
      << run.result.out;
  EXPECT_EQ(run.log, "");
}

TEST(KwMenu, WithoutATerminalTheKeyboardTestIsOfferedInItsWindow) {
  // A desktop launch: no terminal at all, the test's keys come from the
  // window (here the key script, which runs out).
  const auto run = RunMenu("3", "", "", {.terminal = false});
  EXPECT_EQ(run.result.exit_code, 124);
  EXPECT_NE(run.result.out.find("Test de clavier:"), std::string::npos) << run.result.out;
}

TEST(KwMenu, OnATerminalWithoutInputTheKeyboardTestIsNotOffered) {
  // kw8 shows games.gif: 3 is no key of it, 1 (two ticks later) is.
  const MenuOptions no_input{.terminal = false, .output_terminal = true};
  const auto run = RunMenu("3\n@12 tap 1", "Esc\n", "", no_input);
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.log, "vorblix \n");
  EXPECT_EQ(run.result.out.find("Test de clavier:"), std::string::npos);
  // The picture shown there is games.gif: a broken one is named.
  const auto broken = RunMenu("1", "Esc\n", "not a picture", no_input);
  EXPECT_EQ(broken.result.exit_code, 1);
  EXPECT_NE(broken.result.err.find("menu: KW could not show games.gif"), std::string::npos)
      << broken.result.err;
}

TEST(KwMenu, TheGameOpensInTheMenusDisplayMode) {
  struct Case {
    const char* what;
    MenuOptions how;
    const char* fullscreen;  // as the game finds it
  };
  const Case cases[] = {
      {"nothing chosen: KW's full screen", {}, "1\n"},
      {"without a terminal too", {.terminal = false}, "1\n"},
      {"the user's window", {.env = {{"PCHOST_FULLSCREEN", "0"}}}, "0\n"},
      {"Alt+Enter's choice in the settings file, which the game reads itself",
       {.settings_file = ".config/vorblix/pchost.conf",
        .settings = "PCHOST_SCALE=3\nPCHOST_FULLSCREEN=0\n"},
       "unset\n"},
      {"a settings file that chooses no display mode",
       {.settings_file = ".config/vorblix/pchost.conf", .settings = "PCHOST_SCALE=3\n"},
       "1\n"},
      {"the settings file under XDG_CONFIG_HOME",
       {.env = {{"XDG_CONFIG_HOME", "./cfg"}},
        .settings_file = "cfg/vorblix/pchost.conf",
        .settings = "PCHOST_FULLSCREEN=1\n"},
       "unset\n"},
      // A section holds for one program: the game's own choice is the game's,
      // KW's choice is the one the menu was shown with.
      {"the game's section",
       {.settings_file = ".config/vorblix/pchost.conf",
        .settings = "[KW]\nPCHOST_FULLSCREEN=1\n[ vorblix ]\nPCHOST_FULLSCREEN=0\n"},
       "unset\n"},
      {"KW's section alone: a window",
       {.settings_file = ".config/vorblix/pchost.conf",
        .settings = "PCHOST_SCALE=2\n[kw]\nPCHOST_FULLSCREEN=0\n"},
       "0\n"},
      {"KW's section alone: full screen, the last line",
       {.settings_file = ".config/vorblix/pchost.conf",
        .settings = "[KW]\nPCHOST_FULLSCREEN = 0\nPCHOST_FULLSCREEN = 1\n"},
       "1\n"},
  };
  for (const Case& c : cases) {
    const auto run = RunMenu("1", "1\nEsc\n", "", c.how);
    EXPECT_EQ(run.result.exit_code, 0) << c.what << ": " << run.result.err;
    EXPECT_EQ(run.log, "vorblix \nvorblix \n") << c.what;
    EXPECT_EQ(run.fullscreen, std::string(c.fullscreen) + c.fullscreen) << c.what;
  }
}

TEST(KwMenu, TheBuiltMenuPictureIsShown) {
  const std::string dir = kwtest::RunDir();
  support::WriteFile(dir + "/keys", "@5 snap menu\n@10 tap Esc\n");
  support::RunOptions options;
  options.args = {"menu"};
  options.working_dir = BIN_DIR;  // where the built menu.gif is
  options.env = support::HeadlessSettings(dir + "/keys", dir + "/snap-");
  const auto result = support::RunProgram(support::BuiltProgram("kw3"), options);
  EXPECT_EQ(result.exit_code, 0);
  support::IndexedImage image;
  ASSERT_TRUE(support::ReadIndexedPng(dir + "/snap-menu.png", &image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  // Not one flat colour: the title, the entries and the gradient are there.
  int colours[256] = {};
  for (uint8_t p : image.pixels) colours[p] = 1;
  int count = 0;
  for (int c : colours) count += c;
  EXPECT_GT(count, 20);
}

}  // namespace
