// SPDX-License-Identifier: MIT
// The PCHOST_* settings: what each accepts, and that a bad one is refused at
// start with one line naming it and exit code 125.
#include <gtest/gtest.h>

#include "pc/power.h"
#include "pc/settings.h"
#include "pc/start.h"
#include "tests/pc/machine_fixture.h"

namespace {

// An accepted time becomes hundredths of a second since midnight: 12:34:56.78 is (12 x 3600 + 34 x
// 60 + 56) x 100 + 78 = 4529678. Each field needs its two digits, so 9:00:00.00 is refused, and so
// is a time without its hundredths.
TEST(Settings, ClockAcceptsOnlyTimesInRange) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t hundredths;
  };
  const Case cases[] = {
      {"00:00:00.00", true, 0},       {"09:00:00.00", true, 3240000},
      {"23:59:59.99", true, 8639999}, {"12:34:56.78", true, 4529678},
      {"24:00:00.00", false, 0},      {"12:60:00.00", false, 0},
      {"12:00:60.00", false, 0},      {"9:00:00.00", false, 0},
      {"09:00:00", false, 0},         {"09:00:00.0a", false, 0},
      {"09-00-00.00", false, 0},      {"", false, 0},
  };
  for (const Case& c : cases) {
    // No accepted row expects 12345, so a parser that returned true without storing a time would
    // fail the comparison below.
    uint32_t hundredths = 12345;
    EXPECT_EQ(pc::detail::ParseClock(c.text, &hundredths), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(hundredths, c.hundredths) << c.text;
    }
  }
}

// What a text does not name keeps its default, so win=B still gives 64 and 64. The window is 0 for
// A, 1 for B and -1 for none. Items may come in a different order, but a repeated key, an empty
// value or a trailing comma is refused.
TEST(Settings, AdapterVariants) {
  struct Case {
    const char* text;
    bool ok;
    bool dcc, vesa;
    int granularity, size, window;
  };
  const Case cases[] = {
      {"vga", true, true, true, 64, 64, 0},
      {"novesa", true, true, false, 64, 64, 0},
      {"nodcc", true, false, true, 64, 64, 0},
      {"gran=4,size=64,win=A", true, true, true, 4, 64, 0},
      {"win=B", true, true, true, 64, 64, 1},
      {"win=none", true, true, true, 64, 64, -1},
      {"size=32,gran=8", true, true, true, 8, 32, 0},
      {"gran=0", true, true, true, 0, 64, 0},
      {"gran=65", false, false, false, 0, 0, 0},
      {"size=0", false, false, false, 0, 0, 0},
      {"win=C", false, false, false, 0, 0, 0},
      {"gran=4,gran=8", false, false, false, 0, 0, 0},
      {"gran=", false, false, false, 0, 0, 0},
      {"gran=4,", false, false, false, 0, 0, 0},
      {"ega", false, false, false, 0, 0, 0},
      {"", false, false, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    pc::detail::AdapterSettings adapter;
    std::string error;
    ASSERT_EQ(pc::detail::ParseAdapter(c.text, &adapter, &error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(adapter.dcc, c.dcc) << c.text;
    EXPECT_EQ(adapter.vesa, c.vesa) << c.text;
    EXPECT_EQ(adapter.granularity_kb, c.granularity) << c.text;
    EXPECT_EQ(adapter.size_kb, c.size) << c.text;
    EXPECT_EQ(adapter.window, c.window) << c.text;
  }
}

TEST(Settings, QuotedValueShowsEveryByteOnOneLine) {
  struct Case {
    std::string value;
    std::string shown;
  };
  // The limit counts bytes before they are escaped: 79 v and \x01 make 80, shown as 83 characters,
  // and it is the byte after them that turns into the dots. The accented letter is two bytes in
  // UTF-8, so it shows as two escapes.
  const Case cases[] = {
      {"", "\"\""},
      {"window", "\"window\""},
      {"two\nlines", "\"two\\x0Alines\""},
      {"\x1B[2J\r\x7F", "\"\\x1B[2J\\x0D\\x7F\""},
      {"caf\xC3\xA9", "\"caf\\xC3\\xA9\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {std::string(80, 'v'), "\"" + std::string(80, 'v') + "\""},
      {std::string(81, 'v'), "\"" + std::string(80, 'v') + "...\""},
      // Cut after 80 characters of the value, whatever they are shown as.
      {std::string(79, 'v') + "\x01\x02", "\"" + std::string(79, 'v') + "\\x01...\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::detail::QuotedValue(c.value), c.shown) << c.shown;
  }
}

// Each row runs in a child process, so the variables it sets do not reach the next row. gtest
// looks for the pattern anywhere in the child's standard error; ^ and the closing \n$ pin it to
// one line, and rows without $ check only how the output starts.
TEST(SettingsDeathTest, BadSettingIsRefusedWithOneLineAndCode125) {
  struct Case {
    const char* name;
    const char* value;
    const char* message;  // a regular expression for the whole of standard error
  };
  const Case cases[] = {
      {"PCHOST_VIDEO", "vga", "^PCHOST_VIDEO: \"vga\" is not window, headless or none\n$"},
      {"PCHOST_CLOCK", "25:00:00.00",
       "^PCHOST_CLOCK: \"25:00:00.00\" is not a time HH:MM:SS.hh\n$"},
      {"PCHOST_ADAPTER", "gran=x", "^PCHOST_ADAPTER: bad granularity \"x\" \\(0..64 KB\\)\n$"},
      {"PCHOST_FULLSCREEN", "yes", "^PCHOST_FULLSCREEN: \"yes\" is not 0 or 1\n$"},
      {"PCHOST_SCALE", "17", "^PCHOST_SCALE: \"17\" is not a scale 1..16\n$"},
      {"PCHOST_SCALE", "0", "^PCHOST_SCALE: \"0\" is not a scale 1..16\n$"},
      {"PCHOST_VOLUME", "101", "^PCHOST_VOLUME: \"101\" is not a volume 0..100\n$"},
      {"PCHOST_VOLUME", "-1", "^PCHOST_VOLUME: \"-1\" is not a volume 0..100\n$"},
      {"PCHOST_FOCUS_PAUSE", "no", "^PCHOST_FOCUS_PAUSE: \"no\" is not 0 or 1\n$"},
      {"PCHOST_SNAPSHOT_EXIT", "../end",
       "^PCHOST_SNAPSHOT_EXIT: \"../end\" is not a snapshot name"},
      // A control byte would end the message's line, and the file's name.
      {"PCHOST_SNAPSHOT_EXIT", "end\nnext",
       "^PCHOST_SNAPSHOT_EXIT: \"end\\\\x0Anext\" is not a snapshot name \\(it must not hold a "
       "control byte\\)\n$"},
      {"PCHOST_SNAPSHOT_EXIT", "\x1B[2Jend", "^PCHOST_SNAPSHOT_EXIT: \"\\\\x1B\\[2Jend\" is not"},
      {"PCHOST_RECORD", "game.keys", "^PCHOST_RECORD: only the window records\n$"},
      {"PCHOST_PLAY", "game.keys",
       "^PCHOST_PLAY: only the window plays; headless, give it as PCHOST_KEYS\n$"},
      // What the user gave is shown on the line, never sent to the terminal.
      {"PCHOST_VIDEO", "window\n\x1B[31mheadless",
       "^PCHOST_VIDEO: \"window\\\\x0A\\\\x1B\\[31mheadless\" is not window, headless or none\n$"},
  };
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  for (const Case& c : cases) {
    // PCHOST_VIDEO is set first so that a row about that variable can replace it. The other rows
    // stay headless, which the PCHOST_RECORD and PCHOST_PLAY messages depend on. If Start
    // returned, exit code 0 would fail the row.
    EXPECT_EXIT(
        {
          pc_test::SetEnv("PCHOST_VIDEO", "headless");
          pc_test::SetEnv(c.name, c.value);
          pc::Start(1, argv);
          std::fputs("started\n", stderr);
          pc::Exit(0);
        },
        testing::ExitedWithCode(125), c.message)
        << c.name << "=" << c.value;
  }
}

// The volume is a whole number of digits alone up to 100 (leading zeros
// allowed), the focus pause 0 or 1; anything else is refused, never
// clamped or read in part.
TEST(SettingsDeathTest, VolumeAndFocusPauseTakeDigitsOnly) {
  struct Case {
    const char* volume;
    int expected;  // -1: refused
  };
  const Case cases[] = {
      {"0", 0},   {"100", 100}, {"007", 7},          {"101", -1}, {"1000", -1},
      {"-1", -1}, {"+5", -1},   {"5 ", -1},          {" 5", -1},  {"3.5", -1},
      {"x", -1},  {"0x10", -1}, {"99999999999", -1},
  };
  // Set in this process and not in a child, since the accepted rows reload here; the test
  // therefore has to put the variables back itself.
  pc_test::SetEnv("PCHOST_VIDEO", "headless");
  for (const Case& c : cases) {
    pc_test::SetEnv("PCHOST_VOLUME", c.volume);
    if (c.expected >= 0) {
      pc_test::ReloadSettings();
      EXPECT_EQ(pc::detail::GetSettings().volume, c.expected) << '"' << c.volume << '"';
    } else {
      // A refused value ends the process, so it is loaded in a child and the loop can go on.
      EXPECT_EXIT(pc_test::ReloadSettings(), testing::ExitedWithCode(125), "is not a volume 0..100")
          << '"' << c.volume << '"';
    }
  }
  // The last row left a refused volume behind. Without this line the children below could stop at
  // that volume, and not with the message about 0 or 1.
  pc_test::SetEnv("PCHOST_VOLUME", "");
  for (const char* refused : {"yes", "2", "00", "1 "}) {
    pc_test::SetEnv("PCHOST_FOCUS_PAUSE", refused);
    EXPECT_EXIT(pc_test::ReloadSettings(), testing::ExitedWithCode(125), "is not 0 or 1")
        << '"' << refused << '"';
  }
  // This also replaces the refused value left by the loop, which would end the test process at the
  // reload.
  pc_test::SetEnv("PCHOST_FOCUS_PAUSE", "0");
  pc_test::ReloadSettings();
  EXPECT_FALSE(pc::detail::GetSettings().focus_pause);
  pc_test::SetEnv("PCHOST_FOCUS_PAUSE", "");
  pc_test::ReloadSettings();
  EXPECT_TRUE(pc::detail::GetSettings().focus_pause);
  EXPECT_EQ(pc::detail::GetSettings().volume, 50);
  pc_test::SetEnv("PCHOST_VIDEO", "");
}

// The window has to be chosen here: headless, either variable alone is refused with a message of
// its own, as the table above shows.
TEST(SettingsDeathTest, ARunRecordsOrPlaysNotBoth) {
  char name[] = "prog";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        pc_test::SetEnv("PCHOST_VIDEO", "window");
        pc_test::SetEnv("PCHOST_RECORD", "new.keys");
        pc_test::SetEnv("PCHOST_PLAY", "old.keys");
        pc::Start(1, argv);
        pc::Exit(0);
      },
      testing::ExitedWithCode(125),
      "^PCHOST_RECORD and PCHOST_PLAY: a run records or plays, not both\n$");
}

// Runs in the child of a death test and does not return. It prints the resulting settings to
// standard error because that is the stream EXPECT_EXIT matches. The option is the program's own
// fullscreen choice, which PCHOST_FULLSCREEN may override.
void ReportWindowSettings(const char* fullscreen, const char* scale, bool option) {
  static char name[] = "prog";
  static char* argv[] = {name, nullptr};
  pc_test::SetEnv("PCHOST_VIDEO", "headless");
  pc_test::SetEnv("PCHOST_FULLSCREEN", fullscreen);
  pc_test::SetEnv("PCHOST_SCALE", scale);
  pc::Start(1, argv, {"Title", option});
  const pc::detail::WindowSettings& w = pc::detail::GetWindowSettings();
  std::fprintf(stderr, "%s %d %d\n", w.title.c_str(), w.fullscreen, w.scale);
  pc::Exit(0);
}

// An empty PCHOST_FULLSCREEN leaves the program's choice, 0 turns off a true one and 1 turns on a
// false one. An empty PCHOST_SCALE is reported as scale 0, a number the variable itself would
// refuse.
TEST(SettingsDeathTest, WindowSettingsOverrideTheProgramsChoice) {
  EXPECT_EXIT(ReportWindowSettings("", "", true), testing::ExitedWithCode(0), "^Title 1 0\n$");
  EXPECT_EXIT(ReportWindowSettings("0", "3", true), testing::ExitedWithCode(0), "^Title 0 3\n$");
  EXPECT_EXIT(ReportWindowSettings("1", "16", false), testing::ExitedWithCode(0), "^Title 1 16\n$");
}

}  // namespace
