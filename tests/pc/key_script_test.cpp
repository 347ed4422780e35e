// SPDX-License-Identifier: MIT
// Key scripts: the file that may be one, the language's times, the timeline
// of single presses and releases that tap and type give, and the errors
// with their line numbers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/key_script.h"
#include "pc/keys.h"
#include "pc/power.h"
#include "pc/start.h"
#include "tests/pc/machine_fixture.h"
#include "tests/support/files.h"

namespace {

using pc::detail::ScriptAction;
using pc::detail::ScriptEvent;

// The delivered timeline written back compactly: "TICK press NAME", "TICK
// release NAME", "TICK byte HH", "TICK snap NAME", "TICK close".
std::vector<std::string> Parse(const std::string& script) {
  pc::detail::KeyScript parsed;
  std::string error;
  // A failed EXPECT does not stop the helper, so a script that does not parse still runs through
  // the loop below, and its error text appears in the test's output.
  EXPECT_TRUE(pc::detail::ParseKeyScript(script, &parsed, &error)) << error;
  pc::detail::ScriptTimeline timeline;
  // The timeline is started from a pointer to parsed, and parsed stays in scope until the last
  // event has been taken.
  pc::detail::StartTimeline(&parsed, &timeline);
  std::vector<std::string> out;
  ScriptEvent e;
  uint64_t tick = 0;
  // NextEventTick only looks ahead: it gives the tick of the next event, or false when none is
  // left. TakeEvent then removes that event, and it must carry the tick just announced.
  while (pc::detail::NextEventTick(timeline, &tick)) {
    EXPECT_TRUE(pc::detail::TakeEvent(&timeline, &e));
    EXPECT_EQ(e.tick, tick);
    std::string line = std::to_string(e.tick) + " ";
    switch (e.action) {
      case ScriptAction::kPress:
        // The event holds an index into kKeys, so the line shows the table's spelling of the key:
        // "esc" and "ESC" in a script both come out as "Esc".
        line += std::string("press ") + pc::detail::kKeys[e.key].name;
        break;
      case ScriptAction::kRelease:
        line += std::string("release ") + pc::detail::kKeys[e.key].name;
        break;
      case ScriptAction::kByte: {
        // Two hex digits and the terminating zero.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", e.byte);
        line += std::string("byte ") + hex;
        break;
      }
      case ScriptAction::kSnap:
        line += "snap " + std::string(e.name);
        break;
      case ScriptAction::kClose:
        line += "close";
        break;
    }
    out.push_back(line);
  }
  // Once NextEventTick reports the end, TakeEvent must agree and give nothing.
  EXPECT_FALSE(pc::detail::TakeEvent(&timeline, &e));
  return out;
}

using Lines = std::vector<std::string>;

TEST(KeyScript, TimesCommentsAndCase) {
  // Blank lines and comments leave the time alone, so +5 gives 10 + 5 = 15 and +0 stays at 15. Two
  // lines may share tick 20, and the carriage return before the line end does not become part of
  // the snapshot name.
  EXPECT_EQ(Parse("# a comment\n\n   # indented comment\n@10 PRESS esc\n+5 Release ESC\n"
                  "+0 byte e0\n@20 snap title_1\r\n@20 close\n"),
            (Lines{"10 press Esc", "15 release Esc", "15 byte E0", "20 snap title_1", "20 close"}));
}

TEST(KeyScript, RelativeTimesCountFromThePreviousLinesOwnTime) {
  // +3 counts from the tap's line (10), not from its release (11).
  EXPECT_EQ(Parse("@10 tap A\n+3 press B\n"), (Lines{"10 press A", "11 release A", "13 press B"}));
}

TEST(KeyScript, TapAndTypeInterleaveWithLaterLinesByTime) {
  // A tap is a press at its tick and a release one tick later. At tick 11 the release comes before
  // the press of B because the tap's line stands first in the script.
  EXPECT_EQ(Parse("@10 tap A\n@11 press B\n"), (Lines{"10 press A", "11 release A", "11 press B"}));
  // Typing takes one tick a character, and the release of one key shares its tick with the press
  // of the next. The byte at tick 6 therefore follows both "release A" and "press B", which belong
  // to the earlier line.
  EXPECT_EQ(Parse("@5 type ab\n@6 byte 42\n"),
            (Lines{"5 press A", "6 release A", "6 press B", "6 byte 42", "7 release B"}));
}

TEST(KeyScript, OverlappingLinesGiveEachTicksEventsInScriptOrder) {
  // Two type lines and a tap under way at once: at every tick the earlier
  // line's events come first, and a line that ends leaves the others going.
  EXPECT_EQ(Parse("@0 type abc\n@0 type de\n@1 tap X\n@9 press Y\n"),
            (Lines{"0 press A", "0 press D",                                             //
                   "1 release A", "1 press B", "1 release D", "1 press E", "1 press X",  //
                   "2 release B", "2 press C", "2 release E", "2 release X",             //
                   "3 release C", "9 press Y"}));
}

TEST(KeyScript, TypeShiftsCapitalsAndSymbolsAndTypesBlanksAsSpace) {
  // Shift goes down before its key and up after it, within the same ticks. Four characters
  // starting at tick 1 are pressed at ticks 1, 2, 3 and 4, with the last release at 5; "!" is
  // Shift with the key named 1.
  EXPECT_EQ(Parse("@1 type Hi !\n"), (Lines{
                                         "1 press LShift",
                                         "1 press H",
                                         "2 release H",
                                         "2 release LShift",
                                         "2 press I",
                                         "3 release I",
                                         "3 press Space",
                                         "4 release Space",
                                         "4 press LShift",
                                         "4 press 1",
                                         "5 release 1",
                                         "5 release LShift",
                                     }));
  // Two capitals: Shift goes up after the first release and down again.
  EXPECT_EQ(Parse("@0 type AB\n"),
            (Lines{"0 press LShift", "0 press A", "1 release A", "1 release LShift",
                   "1 press LShift", "1 press B", "2 release B", "2 release LShift"}));
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"press A\n", "line 1: a line must start with @TICK or +TICKS, not \"press\""},
      {"# c\n@1 press Foo\n", "line 2: unknown key name \"Foo\""},
      {"@1 jump A\n", "line 1: unknown action \"jump\""},
      {"@1 byte G0\n", "line 1: bad hex byte \"G0\""},
      {"@1 byte 123\n", "line 1: bad hex byte \"123\""},
      {"@1 press\n", "line 1: missing argument"},
      {"@1 type \n", "line 1: missing argument"},
      {"@1 snap\n", "line 1: missing argument"},
      {"@1\n", "line 1: missing action"},
      {"@10 press A\n\n@9 release A\n", "line 3: time \"@9\" before the previous line's"},
      {"@x press A\n", "line 1: bad tick \"@x\""},
      {"@-1 press A\n", "line 1: bad tick \"@-1\""},
      {"+99999999999 press A\n", "line 1: bad tick \"+99999999999\""},
      {"@1 press A B\n", "line 1: unexpected \"B\""},
      {"@1 close now\n", "line 1: unexpected \"now\""},
      {"@1 snap ../x\n", "line 1: snapshot name \"../x\" must not hold \"/\" or \"..\""},
      {"@1 snap a/b\n", "line 1: snapshot name \"a/b\" must not hold \"/\" or \"..\""},
      // Bytes from 80h up are shown as well: they could be half a character.
      {"@1 type caf\xC3\xA9\n", "line 1: cannot type character \"\\xC3\""},
      {"@1 tap \xE9t\xE9\n", "line 1: unknown key name \"\\xE9t\\xE9\""},
      // Control bytes of the file are shown, not sent to the terminal.
      {"@1 tap Sp\x1B[2Jace\n", "line 1: unknown key name \"Sp\\x1B[2Jace\""},
      {"@1 type a\rb\n", "line 1: cannot type character \"\\x0D\""},
      {"@1 press \x01\x7F\n", "line 1: unknown key name \"\\x01\\x7F\""},
  };
  for (const Case& c : cases) {
    pc::detail::KeyScript parsed;
    std::string error;
    EXPECT_FALSE(pc::detail::ParseKeyScript(c.script, &parsed, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

TEST(KeyScript, LongLinesAreRefusedWithTheirNumber) {
  // "@1 type " is 8 bytes, so 4,088 letters bring the line to exactly 4,096, the most that is
  // accepted. The line end itself is not counted, but one more letter makes 4,097 and is refused.
  const std::string longest = "@1 type " + std::string(4096 - 8, 'a');
  const std::string comment = "#" + std::string(4096, ' ');  // 4,097 bytes
  struct Case {
    std::string script;
    const char* error;  // "" when it parses
  };
  // The limit holds for comments too, and the number in the message counts the empty lines before
  // the long one.
  const Case cases[] = {
      {longest + "\n", ""},
      {longest, ""},  // without a last line end
      {"@0 tap A\n" + longest + "b\n", "line 2: longer than 4096 bytes"},
      {"\n\n" + comment + "\n@1 tap A\n", "line 3: longer than 4096 bytes"},
      // A carriage return before the line end counts.
      {longest + "\r\n", "line 1: longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    pc::detail::KeyScript parsed;
    std::string error;
    // An empty expected error means that the script must parse, so one table covers both outcomes.
    // On failure only the size is shown, as the scripts run to thousands of bytes.
    EXPECT_EQ(pc::detail::ParseKeyScript(c.script, &parsed, &error), *c.error == '\0')
        << c.script.size();
    EXPECT_EQ(error, c.error) << c.script.size();
  }
}

TEST(KeyScript, AQuotedPieceOfTheScriptIsCutAfter80Characters) {
  pc::detail::KeyScript parsed;
  std::string error;
  // The line is 9 + 2,000 bytes, well below the line limit, so the unknown name is what gets
  // reported. The quote holds 80 characters and then three dots before the closing mark.
  EXPECT_FALSE(
      pc::detail::ParseKeyScript("@1 press " + std::string(2000, 'k') + "\n", &parsed, &error));
  EXPECT_EQ(error, "line 1: unknown key name \"" + std::string(80, 'k') + "...\"");
}

TEST(KeyScript, SnapshotNameWithAZeroByteIsRefused) {
  // The length 12 is needed because building the string from the literal alone would stop at the
  // zero byte. It counts 8 bytes up to the name, then a, the zero byte, b and the line end.
  const std::string script("@1 snap a\0b\n", 12);
  pc::detail::KeyScript parsed;
  std::string error;
  EXPECT_FALSE(pc::detail::ParseKeyScript(script, &parsed, &error));
  EXPECT_EQ(error, "line 1: snapshot name \"a\\x00b\" must not hold a 0 byte");
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper, not
// the test that called it.
void WriteFile(const std::string& path, const std::string& text) {
  ASSERT_TRUE(support::WriteFile(path, text)) << path;
}

TEST(KeyScriptFile, ARegularFileUpTo16MiBIsReadWhole) {
  const std::string dir = pc_test::TempDir();
  // Exactly the largest script, comment lines to the last byte.
  std::string largest;
  while (largest.size() < pc::detail::kMaxScriptBytes) largest += "# a comment line\n";
  // The loop adds whole lines and can run past the limit. Cutting to one byte less and adding a
  // line end gives exactly kMaxScriptBytes.
  largest.resize(pc::detail::kMaxScriptBytes - 1);
  largest += '\n';
  WriteFile(dir + "largest.keys", largest);
  // The link must be followed: what counts is that its target is a regular file.
  ASSERT_EQ(symlink((dir + "largest.keys").c_str(), (dir + "link.keys").c_str()), 0);
  for (const char* name : {"largest.keys", "link.keys"}) {
    std::string text, error;
    EXPECT_TRUE(pc::detail::ReadScriptFile(dir + name, &text, &error)) << name << ": " << error;
    EXPECT_EQ(text.size(), largest.size()) << name;
    // Compared as a plain truth value, since EXPECT_EQ would print both 16 MiB strings on failure.
    EXPECT_TRUE(text == largest) << name;
  }
}

TEST(KeyScriptDeathTest, BadScriptIsRefusedAtStartWithOneLineAndExitCode125) {
  const std::string dir = pc_test::TempDir();
  WriteFile(dir + "bad.keys", "@1 press A\n@2 press Nokey\n");
  WriteFile(dir + "long.keys", "@1 press A\n# fine\n@2 type " + std::string(5000, 'x') + "\n");
  // One byte over the limit; sparse, so it costs no disk.
  WriteFile(dir + "big.keys", "");
  ASSERT_EQ(truncate((dir + "big.keys").c_str(), pc::detail::kMaxScriptBytes + 1), 0);
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0600), 0);  // no writer: opening it would wait
  // Opens the quotation mark that each expected message closes after the file name. The directory
  // already ends in a slash, and the text becomes part of a regular expression.
  const std::string quoted_dir = "\"" + dir;
  struct Case {
    std::string path;
    std::string message;  // a regular expression for the whole of standard error
  };
  // Errors from reading the file and from parsing it share the PCHOST_KEYS prefix. The directory,
  // the FIFO and the device are refused for their kind, not for anything read from them.
  const Case cases[] = {
      {dir + "bad.keys", "^PCHOST_KEYS: line 2: unknown key name \"Nokey\"\n$"},
      {dir + "long.keys", "^PCHOST_KEYS: line 3: longer than 4096 bytes\n$"},
      {dir + "missing.keys", "^PCHOST_KEYS: cannot read " + quoted_dir + "missing.keys\"\n$"},
      {dir, "^PCHOST_KEYS: " + quoted_dir + "\" is not a regular file\n$"},
      {dir + "fifo", "^PCHOST_KEYS: " + quoted_dir + "fifo\" is not a regular file\n$"},
      {"/dev/zero", "^PCHOST_KEYS: \"/dev/zero\" is not a regular file\n$"},
      {dir + "big.keys", "^PCHOST_KEYS: " + quoted_dir + "big.keys\" is larger than 16 MiB\n$"},
  };
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  for (const Case& c : cases) {
    // The block runs in a child process, so the environment it sets does not reach the next case.
    // If Start accepted the script, the child would print "started" and exit with 0, failing both
    // the code and the pattern, which is anchored at both ends.
    EXPECT_EXIT(
        {
          pc_test::SetEnv("PCHOST_VIDEO", "headless");
          pc_test::SetEnv("PCHOST_KEYS", c.path);
          pc::Start(1, argv);
          std::fputs("started\n", stderr);
          pc::Exit(0);
        },
        testing::ExitedWithCode(125), c.message)
        << c.path;
  }
}

}  // namespace
