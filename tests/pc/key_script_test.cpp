// The key-script language: times, the expansion of tap and type into single
// presses and releases, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/headless/key_script.h"
#include "pc/host.h"
#include "pc/keys.h"
#include "tests/pc/machine_fixture.h"

namespace {

using pc::detail::ScriptAction;
using pc::detail::ScriptEvent;

// Events written back compactly: "TICK press NAME", "TICK release NAME",
// "TICK byte HH", "TICK snap NAME", "TICK close".
std::vector<std::string> Parse(const std::string& script) {
  std::vector<ScriptEvent> events;
  std::string error;
  // A check that stops the test needs a void function, so a parse failure here is only recorded,
  // with the parser's message, and the events gathered so far are still written out.
  EXPECT_TRUE(pc::detail::ParseKeyScript(script, &events, &error)) << error;
  std::vector<std::string> out;
  for (const ScriptEvent& e : events) {
    std::string line = std::to_string(e.tick) + " ";
    switch (e.action) {
      case ScriptAction::kPress:
        // The name comes from the key table through the event's index, so a script's "esc" reads
        // back as "Esc".
        line += std::string("press ") + pc::detail::kKeys[e.key].name;
        break;
      case ScriptAction::kRelease:
        line += std::string("release ") + pc::detail::kKeys[e.key].name;
        break;
      case ScriptAction::kByte: {
        // Two hex digits and the closing zero; %02X pads, so byte 5 would read "05".
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", e.byte);
        line += std::string("byte ") + hex;
        break;
      }
      case ScriptAction::kSnap:
        line += "snap " + e.name;
        break;
      case ScriptAction::kClose:
        line += "close";
        break;
    }
    out.push_back(line);
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(KeyScript, TimesCommentsAndCase) {
  // The +5 counts from tick 10 and gives 15, and +0 stays at 15. Blank and comment lines yield no
  // event, and the carriage return before a newline is not taken into the name "title_1".
  EXPECT_EQ(Parse("# a comment\n\n   # indented comment\n@10 PRESS esc\n+5 Release ESC\n"
                  "+0 byte e0\n@20 snap title_1\r\n@20 close\n"),
            (Lines{"10 press Esc", "15 release Esc", "15 byte E0", "20 snap title_1", "20 close"}));
}

TEST(KeyScript, RelativeTimesCountFromThePreviousLinesOwnTime) {
  // +3 counts from the tap's line (10), not from its release (11).
  EXPECT_EQ(Parse("@10 tap A\n+3 press B\n"), (Lines{"10 press A", "11 release A", "13 press B"}));
}

TEST(KeyScript, TapAndTypeInterleaveWithLaterLinesByTime) {
  // Both lines have an event at tick 11; the one from the earlier line, the release, comes first.
  EXPECT_EQ(Parse("@10 tap A\n@11 press B\n"), (Lines{"10 press A", "11 release A", "11 press B"}));
  // "a" takes ticks 5 to 6 and "b" 6 to 7, so the byte at 6 falls between b's press and its
  // release, after everything the first line put at tick 6.
  EXPECT_EQ(Parse("@5 type ab\n@6 byte 42\n"),
            (Lines{"5 press A", "6 release A", "6 press B", "6 byte 42", "7 release B"}));
}

TEST(KeyScript, TypeShiftsCapitalsAndSymbolsAndTypesBlanksAsSpace) {
  // A character takes one tick, and the next goes down on the tick the last one came up. Shift
  // goes down before its key and up after it, within the same ticks: "H" holds Shift from 1 to 2,
  // "i" and the blank need none, and "!" is Shift with the key 1 from 4 to 5.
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
    // New for every case, so an error text can't be left over from the case before.
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(pc::detail::ParseKeyScript(c.script, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// The limit counts characters of the quoted piece, not the message: of 2,000 only 80 appear, and
// three dots mark the cut.
TEST(KeyScript, AQuotedPieceOfTheScriptIsCutAfter80Characters) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(
      pc::detail::ParseKeyScript("@1 press " + std::string(2000, 'k') + "\n", &events, &error));
  EXPECT_EQ(error, "line 1: unknown key name \"" + std::string(80, 'k') + "...\"");
}

TEST(KeyScript, SnapshotNameWithAZeroByteIsRefused) {
  // The length must be given: built from the bare literal, the string would end at the zero byte
  // and hold "@1 snap a", a valid line. The 12 covers nine characters up to "a", the zero, "b" and
  // the newline.
  const std::string script("@1 snap a\0b\n", 12);
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(pc::detail::ParseKeyScript(script, &events, &error));
  EXPECT_EQ(error, "line 1: snapshot name \"a\\x00b\" must not hold a 0 byte");
}

TEST(KeyScriptDeathTest, BadScriptIsRefusedAtStartWithExitCode125) {
  const std::string dir = pc_test::TempDir();
  // File names are appended without a separator, so the folder's path has to end in one.
  const std::string path = dir + "bad.keys";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("@1 press A\n@2 press Nokey\n", f);
    // Closing writes the buffered text out, so the script is complete on disk before a child
    // process reads it.
    std::fclose(f);
  }
  // A writable array, because argv holds plain char pointers and a literal does not convert to
  // one.
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  // The block runs in a child process, so its environment settings and its exit do not reach this
  // one; each block therefore sets both variables again. The pattern is anchored at both ends, so
  // the message must be all that goes to stderr.
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_VIDEO", "headless");
        pc_test::SetEnv("PCHOST_KEYS", path);
        pc::Start(1, argv);
      },
      testing::ExitedWithCode(125), "^PCHOST_KEYS: line 2: unknown key name \"Nokey\"\n$");
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_VIDEO", "headless");
        pc_test::SetEnv("PCHOST_KEYS", dir + "missing.keys");
        pc::Start(1, argv);
      },
      testing::ExitedWithCode(125), "^PCHOST_KEYS: cannot read \".*missing.keys\"\n$");
  // On Linux a folder can be opened for reading and only the read itself fails, so a check of the
  // open alone would not catch this.
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_VIDEO", "headless");
        pc_test::SetEnv("PCHOST_KEYS", dir);  // a folder
        pc::Start(1, argv);
      },
      testing::ExitedWithCode(125), "^PCHOST_KEYS: cannot read \".*\"\n$");
}

}  // namespace
