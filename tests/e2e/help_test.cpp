// SPDX-License-Identifier: MIT
// --help and --version of the game, of KW and its copies and of kwpatch:
// answered on standard output with exit code 0 before anything starts
// (these runs have no display and no headless settings, so a program that
// started its PC would fail), and only where the word asks for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/kw_run.h"
#include "tests/support/files.h"
#include "tests/support/game_files.h"
#include "tests/support/run_program.h"

namespace {

using support::RunResult;

RunResult RunPlain(const std::string& program, std::vector<std::string> args,
                   const std::string& dir = "") {
  support::RunOptions options;
  options.args = std::move(args);
  options.working_dir = dir;
  options.timeout_seconds = 30;
  return support::RunProgram(support::BuiltProgram(program), options);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(Help, EveryProgramAnswersHelpAndVersionWithoutStarting) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::vector<std::string> says;  // each somewhere in standard output
  };
  const Case cases[] = {
      {"vorblix",
       {"--help"},
       {"Usage: vorblix [-d]", "  -d ", "Space or Enter", "Esc ends the game",
        "High scores: " BIN_DIR "/VORBLIX.HIS\n", "/vorblix/pchost.conf"}},
      {"vorblix", {"-h"}, {"Usage: vorblix [-d]"}},
      {"vorblix", {"-d", "--help"}, {"Usage: vorblix [-d]"}},
      {"vorblix", {"--version"}, {"VORBLIX version 1.2 "}},
      {"kw",
       {"--help"},
       {"Usage: kw PICTURE", "kw ./--help",
        "exit codes: Esc 0, the digits 1 to 8 their value, Space 10, Enter 9;"}},
      {"kw3",
       {"--help"},
       {"Usage: kw3 PICTURE", "exit codes: Esc 0, the digits 1 to 3 their value;"}},
      {"kw6", {"--help"}, {"exit codes: Esc 0;"}},
      {"kw5", {"--help"}, {"exit codes: Esc 0, Space 2, Enter 1;"}},
      {"kw3", {"--version"}, {"KW, menu a images, version 1.0, 2026.\n", "VORBLIX version 1.2."}},
      {"kwpatch", {"--help"}, {"Usage: kwpatch FILE", "DIGITLIMIT", "SPACECODE", "ENTERCODE"}},
  };
  for (const Case& c : cases) {
    const RunResult run = RunPlain(c.program, c.args);
    const std::string what = std::string(c.program) + " " + c.args.back();
    EXPECT_EQ(run.exit_code, 0) << what << ": " << run.err;
    EXPECT_EQ(run.err, "") << what;
    for (const std::string& part : c.says)
      EXPECT_TRUE(Has(run.out, part)) << what << ":\n" << run.out;
  }
}

TEST(Help, AGameCopyNamesTheTableItKeeps) {
  const support::TempFolder folder("help");
  const std::string game = support::PlaceGame(folder.dir);
  support::RunOptions options;
  options.args = {"--help"};
  const RunResult run = support::RunProgram(game, options);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "High scores: " + folder.dir + "/VORBLIX.HIS\n")) << run.out;
}

TEST(Help, KwTakesTheWordsAsAPictureWhereTheyAreNotAlone) {
  const std::string picture = kwtest::Fixture("kw_small.gif");
  // "./--help" is the picture of that name, shown and left with Esc.
  const kwtest::KwRun shown = kwtest::RunKw({.args = {"./--help"},
                                             .keys = "@5 snap shown\n@10 tap Esc\n",
                                             .files = {{"--help", picture}}});
  EXPECT_EQ(shown.result.exit_code, 0) << shown.result.out << shown.result.err;
  EXPECT_TRUE(std::filesystem::exists(shown.Snapshot("shown", ".png")));
  // With another word, --help is part of a picture's name: the picture is
  // missing, an error like any other.
  const kwtest::KwRun missing =
      kwtest::RunKw({.args = {"--help", "menu"}, .keys = "@10 tap Esc\n@20 tap Esc\n"});
  EXPECT_EQ(missing.result.exit_code, 1);
  EXPECT_TRUE(Has(missing.result.out, "is not present")) << missing.result.out;
  // kwpatch: --help is a file's name when more follows.
  const RunResult patch = RunPlain("kwpatch", {"--help", "1", "2", "3"});
  EXPECT_EQ(patch.exit_code, 1);
  EXPECT_TRUE(Has(patch.err, "--help: cannot open")) << patch.err;
}

}  // namespace
