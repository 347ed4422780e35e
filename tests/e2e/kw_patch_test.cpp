// SPDX-License-Identifier: MIT
// kwpatch and the configured copies: the tool reads and writes the byte
// behind each marker and refuses a file where a marker is missing or
// doubled; the copies differ from kw in those bytes only; a byte changed in
// a copy's file changes what the copy does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/kw_run.h"

namespace {

using kwtest::Fixture;
using kwtest::RunKw;

// Checks three configuration bytes stored in KW's program file, each right behind a marker text.
// The tool tests run kwpatch on small made-up files and compare its listing, its errors and the
// file left on disk. The copies tests then compare kw1 to kw8 with kw byte by byte, and finally
// edit a copy, by hand and with kwpatch, and run it to see its exit codes follow the bytes.
// Markers and values must stay adjacent and in the order digit, Space, Enter, as the offsets are
// worked out from that.
const std::string kDigitMarker =
    "change la valeur 1-9 (ou 0 si aucun chiffre) apres le deux-points->:";
// This marker and the next differ in one word, and all three end in "->:", so a search needs the
// whole text to find the right byte.
const std::string kSpaceMarker = "<----- ecrit 0 si ne veux pas ESPACE apres le ->:";
const std::string kEnterMarker = "<----- ecrit 0 si ne veux pas ENTER apres le ->:";

// With a file alone the tool lists the values; with three more arguments it sets them. It runs in
// a fresh folder, so callers pass full paths: a bare name would be looked up there.
support::RunResult Kwpatch(const std::vector<std::string>& args) {
  support::RunOptions options;
  options.args = args;
  options.working_dir = kwtest::RunDir();
  return support::RunProgram(std::string(BIN_DIR) + "/kwpatch", options);
}

// A stand-in program file: some bytes, then the three markers with their bytes.
std::string Block(char digit, char space, char enter) {
  // The parameters are raw byte values: 5 means the byte 5, not the character '5'. The opening
  // words are 23 bytes long, a number the offset in the next test relies on.
  return "Ouvrir avec un editeur " + kDigitMarker + digit + kSpaceMarker + space + kEnterMarker +
         enter + "fin du bloc";
}

// at is the offset of the digit byte itself, not of its marker. With markers of 49 and 48 bytes,
// the Space byte is at at+50 and the Enter byte at at+99.
std::string Listing(int digit, int space, int enter, size_t at) {
  return "DigitLimit " + std::to_string(digit) + " at offset " + std::to_string(at) +
         "\nSpaceCode " + std::to_string(space) + " at offset " +
         std::to_string(at + 1 + kSpaceMarker.size()) + "\nEnterCode " + std::to_string(enter) +
         " at offset " + std::to_string(at + 2 + kSpaceMarker.size() + kEnterMarker.size()) + "\n";
}

TEST(KwPatchTool, ReadsAndSetsTheThreeBytes) {
  const std::string dir = kwtest::RunDir();
  const std::string file = dir + "/prog";
  const std::string head(1000, 'x');
  const std::string before = head + Block(5, 6, 7) + std::string(50, '\0');
  support::WriteFile(file, before);
  // 1000 + 23 + 68 = 1091, so the other two bytes are at 1141 and 1190.
  const size_t digit_at = head.size() + 23 + kDigitMarker.size();

  auto run = Kwpatch({file});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Listing(5, 6, 7, digit_at));

  // 0 and 255 are the ends of the allowed range, and 255 must be listed as such, not as -1. The
  // digit value may exceed 9.
  run = Kwpatch({file, "12", "0", "255"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Listing(12, 0, 255, digit_at));
  const std::string after = support::ReadFile(file);
  // Comparing the whole file shows that its length, the filler and the NUL bytes at the end
  // survive the write.
  EXPECT_EQ(after, head + Block(12, 0, '\xFF') + std::string(50, '\0'));
  EXPECT_EQ(Kwpatch({file}).out, Listing(12, 0, 255, digit_at));
}

TEST(KwPatchTool, RefusesFilesAndValuesItCannotTrust) {
  const std::string good = Block(1, 2, 3);
  // Code 1 stands for a file that cannot be used, code 2 for wrong arguments. Empty values mean a
  // plain listing, which refuses missing or doubled markers just as setting does.
  const struct {
    const char* what;
    std::string contents;
    std::vector<std::string> values;
    int code;
    std::string error_part;
  } cases[] = {
      {"no markers", "nothing here", {}, 1, "not found"},
      {"space marker missing",
       "a" + kDigitMarker + "1" + kEnterMarker + "3",
       {"1", "2", "3"},
       1,
       "ESPACE apres le ->:\" not found"},
      {"digit marker twice", good + good, {"1", "2", "3"}, 1, "appears more than once"},
      {"enter marker twice", good + kEnterMarker + "9", {}, 1, "appears more than once"},
      {"marker ends the file",
       "a" + kDigitMarker + "1" + kSpaceMarker + "2" + kEnterMarker,
       {},
       1,
       "no byte after it"},
      {"value too large", good, {"1", "256", "3"}, 2, "256: not a value from 0 to 255"},
      {"value not a number", good, {"1", "x", "3"}, 2, "x: not a value from 0 to 255"},
      {"negative value", good, {"-1", "2", "3"}, 2, "not a value"},
      {"two values", good, {"1", "2"}, 2, "usage"},
  };
  for (const auto& c : cases) {
    const std::string file = kwtest::RunDir() + "/prog";
    support::WriteFile(file, c.contents);
    std::vector<std::string> args = {file};
    args.insert(args.end(), c.values.begin(), c.values.end());
    const auto run = Kwpatch(args);
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find(c.error_part), std::string::npos) << c.what << ": " << run.err;
    // The first line feed must be the last byte. Empty text would make both sides npos, but the
    // check for error_part has already failed then.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": one line";
    // Matters most where the Space marker is missing: the digit byte there is the character '1',
    // so a value 1 written before the refusal would show.
    EXPECT_EQ(support::ReadFile(file), c.contents) << c.what << ": file unchanged";
  }
  // A path that does not exist and a folder in place of a file.
  for (const std::string& bad : {std::string("/nonexistent/kw"), kwtest::RunDir()}) {
    const auto run = Kwpatch({bad});
    EXPECT_EQ(run.exit_code, 1) << bad;
    EXPECT_NE(run.err.find("kwpatch: " + bad + ": cannot"), std::string::npos) << run.err;
  }
}

TEST(KwCopies, DifferFromKwInTheirThreeBytesOnly) {
  const std::string kw = support::ReadFile(std::string(BIN_DIR) + "/kw");
  const size_t digit_at = kw.find(kDigitMarker) + kDigitMarker.size();
  const size_t space_at = kw.find(kSpaceMarker) + kSpaceMarker.size();
  const size_t enter_at = kw.find(kEnterMarker) + kEnterMarker.size();
  ASSERT_LT(enter_at, kw.size());
  // One block: each marker right after the previous byte.
  EXPECT_EQ(space_at, digit_at + 1 + kSpaceMarker.size());
  EXPECT_EQ(enter_at, space_at + 1 + kEnterMarker.size());
  // Row n-1 belongs to kw<n>; the columns are digit limit, Space code and Enter code. kw1 takes
  // digits up to 8, gives 10 for Space and 9 for Enter; kw6 has zeros and leaves by Esc only.
  const int table[8][3] = {{8, 10, 9}, {9, 0, 0}, {3, 0, 0},   {2, 4, 3},
                           {0, 2, 1},  {0, 0, 0}, {9, 11, 10}, {2, 0, 0}};
  for (int n = 1; n <= 8; ++n) {
    const std::string path = std::string(BIN_DIR) + "/kw" + std::to_string(n);
    std::string copy = support::ReadFile(path);
    ASSERT_EQ(copy.size(), kw.size()) << path;
    EXPECT_EQ(static_cast<uint8_t>(copy[digit_at]), table[n - 1][0]) << path;
    EXPECT_EQ(static_cast<uint8_t>(copy[space_at]), table[n - 1][1]) << path;
    EXPECT_EQ(static_cast<uint8_t>(copy[enter_at]), table[n - 1][2]) << path;
    // Once checked, the three bytes are set back to kw's, so that any remaining difference lies
    // outside them.
    for (size_t at : {digit_at, space_at, enter_at}) copy[at] = kw[at];
    // A plain comparison, since EXPECT_EQ would print both whole programs on a failure.
    EXPECT_TRUE(copy == kw) << path << " differs elsewhere";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << path << " is not executable";
  }
}

TEST(KwCopies, AByteChangedInTheFileChangesTheCopy) {
  const std::string dir = kwtest::RunDir();
  const std::string copy = dir + "/mykw";
  std::string bytes = support::ReadFile(std::string(BIN_DIR) + "/kw6");  // Esc only
  // As with a byte editor: the byte right after each "->:".
  bytes[bytes.find(kDigitMarker) + kDigitMarker.size()] = 12;  // above 9: every digit
  // The Enter byte keeps its 0; only the digit and Space bytes are edited.
  bytes[bytes.find(kSpaceMarker) + kSpaceMarker.size()] = 42;
  support::WriteFile(copy, bytes);
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  const auto picture = Fixture("kw_small.gif");
  // Esc at tick 60 is the way out if Space is ignored: the run would then end with 0 instead of
  // 42.
  auto run = RunKw({.args = {"menu"},
                    .keys = "@10 tap Space\n@60 tap Esc\n",
                    .files = {{"menu.gif", picture}},
                    .program = copy});
  EXPECT_EQ(run.result.exit_code, 42);
  run = RunKw({.args = {"menu"},
               .keys = "@10 tap 9\n@60 tap Esc\n",
               .files = {{"menu.gif", picture}},
               .program = copy});
  EXPECT_EQ(run.result.exit_code, 9);

  // And with the tool: Enter now gives 200, Space nothing.
  ASSERT_EQ(Kwpatch({copy, "0", "0", "200"}).exit_code, 0);
  // Space and 5 come before Enter and must both be ignored: a leftover byte would end the run with
  // 42 or 5. The copy is not made executable again, so the tool has to leave that permission in
  // place.
  run = RunKw({.args = {"menu"},
               .keys = "@10 tap Space\n@20 tap 5\n@30 tap Enter\n@80 tap Esc\n",
               .files = {{"menu.gif", picture}},
               .program = copy});
  EXPECT_EQ(run.result.exit_code, 200);
}

}  // namespace
