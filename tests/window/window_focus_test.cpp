// The window backend beyond the keyboard: the speaker's volume, and the
// line said when there is no display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/sound/clicks.h"
#include "tests/window/probe_fixture.h"
#include "tests/window/processes.h"

namespace window_test {
namespace {

std::string MakeFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/focus_test_XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

class WindowFocus : public WindowBackend {};

TEST_F(WindowFocus, VolumeSetsTheSpeakersLoudness) {
  struct Case {
    const char* volume;  // "" for the default
    int peak;            // the largest sample; 0: the device was never opened
  };
  const Case cases[] = {{"", 6000}, {"25", 3000}, {"100", 12000}, {"0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    const std::string dir = MakeFolder();
    ASSERT_FALSE(dir.empty());
    const std::string capture = dir + "/speaker.raw";
    Environment extra = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}};
    if (*c.volume) extra.emplace_back("PCHOST_VOLUME", c.volume);
    const pid_t probe = Spawn({PROBE, "tone", "300"}, Env(nullptr, extra), -1, -1);
    const std::string window = FindWindow();
    ASSERT_FALSE(window.empty());
    SendKeys(window, {"key", "s"});
    EXPECT_EQ(WaitExit(probe, 20000), 0);
    int peak = 0;
    for (int16_t s : sound_test::ReadSamples(capture))
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_EQ(peak, c.peak);
    if (c.peak == 0) {
      EXPECT_FALSE(std::filesystem::exists(capture));
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(WindowBackendWithoutDisplay, SaysHowToRunWithoutOne) {
  // The adapter counts as absent; standard error has the layer's one line.
  std::string said;
  const std::string command = std::string(PROBE) + " adapter 2>&1 >/dev/null";
  EXPECT_EQ(RunCommand({"/bin/sh", "-c", command},
                       ChildEnvironment({{"PCHOST_VIDEO", "window"}, {"SDL_AUDIODRIVER", "dummy"}}),
                       20000, &said),
            0);
  EXPECT_EQ(said, "pc: no display could be opened; PCHOST_VIDEO=headless runs without one\n");
}

}  // namespace
}  // namespace window_test
