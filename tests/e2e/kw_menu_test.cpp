// The menu script with the real copies of KW headless and a stand-in game
// that records how it was started and types the next menu key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/e2e/kw_run.h"

namespace {

struct MenuRun {
  e2e::RunResult result;
  std::string log;  // one line per game started
};

// first_key is typed on the first menu; each game started types the next
// line of next_keys on the menu that follows it.
MenuRun RunMenu(const std::string& first_key, const std::string& next_keys,
                const std::string& menu_picture = "",
                const std::vector<std::pair<std::string, std::string>>& env = {}) {
  const std::string dir = kwtest::RunDirs.Make();
  for (const char* file : {"kw3", "kw6", "menu.gif", "back.gif"}) {
    const std::string from = std::string(BIN_DIR) + "/" + file;
    const std::string to = dir + "/" + file;
    e2e::WriteFile(to, e2e::ReadFile(from));
    chmod(to.c_str(), 0755);
  }
  if (!menu_picture.empty()) e2e::WriteFile(dir + "/menu.gif", menu_picture);
  e2e::WriteFile(dir + "/vorblix",
                 "#!/bin/sh\n"
                 "echo \"vorblix $*\" >> log\n"
                 "printf '@10 tap %s\\n' \"$(head -n 1 next)\" > keys\n"
                 "sed -i 1d next\n");
  chmod((dir + "/vorblix").c_str(), 0755);
  e2e::WriteFile(dir + "/keys", "@10 tap " + first_key + "\n");
  e2e::WriteFile(dir + "/next", next_keys);
  e2e::RunOptions options;
  options.args = {std::string(FIXTURE_DIR) + "/../../menu/menu.sh", dir};
  options.working_dir = dir;
  options.env = {{"PCHOST_VIDEO", "headless"}, {"PCHOST_KEYS", dir + "/keys"}};
  options.env.insert(options.env.end(), env.begin(), env.end());
  MenuRun run;
  run.result = e2e::RunProgram("/bin/sh", options);
  run.log = e2e::ReadFile(dir + "/log");
  return run;
}

TEST(KwMenu, EscLeaves) {
  const auto run = RunMenu("Esc", "");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.log, "");
}

TEST(KwMenu, GamesStartAndTheMenuComesBack) {
  const auto run = RunMenu("1", "2\n1\nEsc\n");
  EXPECT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(run.log, "vorblix \nvorblix -d\nvorblix \n");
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
    const auto run = RunMenu("1", "Esc\n", "", {{setting, "garbage"}});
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

TEST(KwMenu, TheBuiltMenuPictureIsShown) {
  const std::string dir = kwtest::RunDirs.Make();
  e2e::WriteFile(dir + "/keys", "@5 snap menu\n@10 tap Esc\n");
  e2e::RunOptions options;
  options.args = {"menu"};
  options.working_dir = BIN_DIR;
  options.env = {{"PCHOST_VIDEO", "headless"},
                 {"PCHOST_KEYS", dir + "/keys"},
                 {"PCHOST_SNAPSHOT", dir + "/snap-"}};
  const auto result = e2e::RunProgram(std::string(BIN_DIR) + "/kw3", options);
  EXPECT_EQ(result.exit_code, 0);
  e2e::IndexedImage image;
  ASSERT_TRUE(e2e::ReadIndexedPng(dir + "/snap-menu.png", &image));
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
