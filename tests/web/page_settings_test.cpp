// The page's settings: the volume's range and form, and the refusal of a
// value that is not understood, as every setting of the layer is refused.
#include "pc/web/page_settings.h"

#include "pc/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(ParseVolume, TakesWholeNumbersFromNoneToFull) {
  struct Case {
    const char* text;
    bool ok;
    int volume;
  };
  const Case cases[] = {
      {"0", true, 0},    {"50", true, 50},   {"100", true, 100}, {"007", true, 7},
      {"101", false, 0}, {"1000", false, 0}, {"", false, 0},     {"-1", false, 0},
      {"+5", false, 0},  {"5 ", false, 0},   {"3.5", false, 0},  {"x", false, 0},
  };
  for (const Case& c : cases) {
    // -7 lies outside 0..100, so the second check below can tell a refused text that leaves the
    // volume untouched from one that writes 0: "101" must return false with -7 still there.
    int volume = -7;
    EXPECT_EQ(pc::web::ParseVolume(c.text, &volume), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(volume, c.ok ? c.volume : -7) << '"' << c.text << '"';
  }
}

// The environment belongs to the whole process, so both variables are cleared before each test,
// against values from the calling shell, and after it, against leaks into later tests.
class PageSettingsEnv : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("PCHOST_VOLUME");
    unsetenv("PCHOST_FOCUS_PAUSE");
  }
  void TearDown() override { SetUp(); }
};

TEST_F(PageSettingsEnv, DefaultsAndValues) {
  pc::web::PageSettings settings = pc::web::ReadPageSettings();
  EXPECT_EQ(settings.volume, 50);
  EXPECT_TRUE(settings.focus_pause);
  setenv("PCHOST_VOLUME", "30", 1);
  setenv("PCHOST_FOCUS_PAUSE", "0", 1);
  settings = pc::web::ReadPageSettings();
  EXPECT_EQ(settings.volume, 30);
  EXPECT_FALSE(settings.focus_pause);
}

TEST_F(PageSettingsEnv, RefusesWhatItDoesNotUnderstand) {
  setenv("PCHOST_VOLUME", "loud", 1);
  // The refusal ends the process, so the call runs in a child process; its exit code and its
  // stderr text are both checked.
  EXPECT_EXIT(pc::web::ReadPageSettings(), testing::ExitedWithCode(pc::detail::kRefusedExitCode),
              "PCHOST_VOLUME: \"loud\" is not a volume 0..100");
  // The child inherits this environment: with "loud" still set, the volume could be refused in
  // place of the focus setting.
  unsetenv("PCHOST_VOLUME");
  setenv("PCHOST_FOCUS_PAUSE", "yes", 1);
  EXPECT_EXIT(pc::web::ReadPageSettings(), testing::ExitedWithCode(pc::detail::kRefusedExitCode),
              "PCHOST_FOCUS_PAUSE: \"yes\" is not 0 or 1");
}

}  // namespace
