// SPDX-License-Identifier: MIT
// Every message and exit code of a KW run that ends in an error, compared as
// the whole byte string the run writes to standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/kw_run.h"
#include "tests/support/files.h"

namespace {

using kwtest::Fixture;
using kwtest::KwSetup;
using kwtest::RunKw;

// Blank runs are given as counts because the tests compare whole byte strings, where one space too
// many at a row's end fails and could not be seen in a literal.
std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// One line per row: every line ends in CR LF, every line but the first
// starts with a NUL byte.
std::string Screen(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The NUL goes in as a single char, since appending the literal "\0" would stop at its
    // terminator and add nothing. The first row has none, so two screens joined with + have no NUL
    // at the seam.
    if (i != 0) out.push_back('\0');
    out += lines[i] + "\r\n";
  }
  return out;
}

// Must stay above kUsage: namespace-scope strings are built in order of definition, and kUsage
// copies this one while it is built.
const std::string kExample = "(ex:  kw.exe pacman.gif )";

const std::string kUsage = Screen({
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(9) + "Write the .gif" + Blanks(16) + kExample + Blanks(1),
    Blanks(9) + std::string(14, '-') + Blanks(4),
    Blanks(9) + "L image .gif doit etre ecrit" + Blanks(2) + kExample + Blanks(1),
    Blanks(9) + std::string(28, '-') + Blanks(2),
    Blanks(9) + "El .gif esta bien escrito" + Blanks(5) + kExample + Blanks(1),
    Blanks(9) + std::string(25, '-') + Blanks(2),
    Blanks(5),
});

// The gaps of 51, 51 and 52 blanks make up for texts of 34, 34 and 33 characters, so the bracketed
// part starts at offset 89 in all three languages: 4 + 34 + 51 = 4 + 33 + 52.
const std::string kMissing = Screen({
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(4) + "The requestred .gif is not present" + Blanks(51) +
        "(must be located within the same folder as the game)" + Blanks(1),
    Blanks(2),
    Blanks(4) + "Le .gif demande  n est pas present" + Blanks(51) +
        "( doit etre dans le meme repertoire que le jeu)" + Blanks(1),
    Blanks(2),
    Blanks(4) + "El .gif solicitado no es presente" + Blanks(52) +
        "(anotar que el no debe estar en el mismo repertorio que el juego)" + Blanks(1),
    Blanks(2),
    Blanks(2),
});

// Closes both the usage and the missing-picture screen, so a change here alters the expected bytes
// of every test that ends in a wait for a key.
const std::string kTail = Screen({
    Blanks(2),
    Blanks(2),
    Blanks(3) + "For additional explanations, see KW.TXT" + Blanks(3) +
        "( voir KW.TXT, ver KW.TXT )" + Blanks(1),
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(2),
    Blanks(2) + "Press any key" + Blanks(1),
});

TEST(KwMessages, EmptyCommandLineShowsUsageAndWaitsForAKey) {
  const auto run = RunKw({.args = {}, .keys = "@5 tap A\n"});
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_EQ(run.result.out, kUsage + kTail);
}

TEST(KwMessages, MissingPictureWritesItsNameFirst) {
  // Each name shows how the command tail becomes a file name: blanks are dropped, then ".gif" is
  // added if there is no extension. So "my menu.gif" gives "mymenu.gif", while "menu.pic" keeps
  // its own ending.
  const struct {
    std::vector<std::string> args;
    std::string name;
  } cases[] = {
      {{"nothere"}, "nothere.gif"},
      {{"my", "menu.gif"}, "mymenu.gif"},  // the tail "my menu.gif"
      {{" "}, ".gif"},                     // blanks only: not an empty tail
      {{"menu.pic"}, "menu.pic"},
  };
  for (const auto& c : cases) {
    // Pictures under near names: only the exact name counts.
    const std::string picture = Fixture("kw_small.gif");
    // Each decoy would be opened if one naming step went wrong: "my menu.gif" if blanks were kept,
    // "nothere" if no extension were added, "menu.pic.gif" if one were added regardless. The run
    // would then show a picture instead of the message.
    const auto run = RunKw(
        {.args = c.args,
         .keys = "@5 tap Space\n",
         .files = {{"my menu.gif", picture}, {"nothere", picture}, {"menu.pic.gif", picture}}});
    EXPECT_EQ(run.result.exit_code, 1) << c.name;
    EXPECT_EQ(run.result.out, c.name + kMissing + kTail) << c.name;
  }
}

// What is no regular file is a picture that cannot be opened: a FIFO is
// never waited on, a folder or a device never read.
TEST(KwMessages, APictureThatIsNoRegularFileIsMissing) {
  const support::TempFolder folder("kw_fifo");
  ASSERT_FALSE(folder.dir.empty());
  // Asserted because a pipe that was never created would yield the same missing-picture message,
  // and the case would pass without testing a FIFO.
  ASSERT_EQ(mkfifo((folder.dir + "/pipe.gif").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.dir + "/folder.gif");
  // The link gives an endless device a name ending in .gif; reading it to its end would never
  // finish.
  std::filesystem::create_symlink("/dev/zero", folder.dir + "/device.gif");
  for (const char* name : {"/pipe.gif", "/folder.gif", "/device.gif"}) {
    const std::string path = folder.dir + name;
    const auto run = RunKw({.args = {path}, .keys = "@5 tap Space\n"});
    EXPECT_EQ(run.result.exit_code, 1) << name;
    EXPECT_EQ(run.result.out, path + kMissing + kTail) << name;
  }
}

TEST(KwMessages, TheKeyThatLeavesAMessageIsAwaited) {
  // Without a key the headless run reports its key script exhausted: the
  // message screen really waits.
  const auto run = RunKw({.args = {}, .keys = ""});
  // 124 is the exit code of an exhausted key script, as opposed to the 1 of a message left by a
  // key. The text must be complete by then, so it is written before the wait.
  EXPECT_EQ(run.result.exit_code, 124);
  EXPECT_EQ(run.result.out, kUsage + kTail);
}

// Overwrites in place and keeps the length as long as the new text fits behind the offset; an
// offset past the end throws. Replacing 6 bytes at 0 changes just the GIF signature and version.
std::string Replaced(std::string bytes, size_t at, const std::string& with) {
  return bytes.replace(at, with.size(), with);
}

TEST(KwMessages, FatalErrorsEndWithTheirMessageAndCode1) {
  const std::string small = Fixture("kw_small.gif");  // 100 x 50, GIF89a
  const std::string wide = Fixture("kw_wide.gif");    // 321 x 200: needs VESA
  // The "no trailer" and "stray byte" cases alter the last byte alone, which tests the trailer
  // only if the fixture ends exactly there.
  ASSERT_EQ(small.back(), ';');
  // "file error before adapter" combines two faults and expects the file's message, which fixes
  // the order of the checks: the picture's header first, the video adapter after it.
  const struct {
    const char* what;
    std::string picture;
    std::vector<std::pair<std::string, std::string>> env;
    std::string message;
  } cases[] = {
      {"other version", Replaced(small, 0, "GIF88a"), {}, "Pas un fichier GIF."},
      {"not a GIF", Replaced(small, 0, "PNG89a"), {}, "Pas un fichier GIF."},
      {"shorter than its header", "GIF8", {}, "Erreur lors de la lecture."},
      {"cut in the image data",
       small.substr(0, small.size() / 2),
       {},
       "Erreur lors de la lecture."},
      {"no trailer", small.substr(0, small.size() - 1), {}, "Erreur lors de la lecture."},
      {"stray byte",
       Replaced(small, small.size() - 1, "X"),
       {},
       "Bloc Image non trouve dans le fichier GIF."},
      {"no adapter", small, {{"PCHOST_VIDEO", "none"}}, "VGA non trouve."},
      {"no display combination", small, {{"PCHOST_ADAPTER", "nodcc"}}, "VGA non trouve."},
      {"file error before adapter",
       Replaced(small, 0, "GIF88a"),
       {{"PCHOST_VIDEO", "none"}},
       "Pas un fichier GIF."},
      {"no VESA", wide, {{"PCHOST_ADAPTER", "novesa"}}, "VESA non trouve."},
      {"granularity 0", wide, {{"PCHOST_ADAPTER", "gran=0,size=64,win=A"}}, "VESA non trouve."},
  };
  for (const auto& c : cases) {
    // The empty key script proves that these errors do not wait: a run that asked for a key would
    // end with 124 instead of 1.
    const auto run =
        RunKw({.args = {"pic"}, .keys = "", .files = {{"pic.gif", c.picture}}, .env = c.env});
    EXPECT_EQ(run.result.exit_code, 1) << c.what;
    // The bare message is the whole output, with no line end and no kTail.
    EXPECT_EQ(run.result.out, c.message) << c.what;
  }
}

TEST(KwMessages, SmallPictureNeedsNoVesa) {
  const auto run = RunKw({.args = {"pic"},
                          .keys = "@5 tap 2\n",
                          .files = {{"pic.gif", Fixture("kw_small.gif")}},
                          .env = {{"PCHOST_ADAPTER", "novesa"}}});
  // The tapped 2 comes back as exit code 2, which also tells this run from one that failed with 1.
  EXPECT_EQ(run.result.exit_code, 2);
  EXPECT_EQ(run.result.out, "");
}

}  // namespace
