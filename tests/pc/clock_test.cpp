// SPDX-License-Identifier: MIT
// The clocks derived from the one count of nanoseconds: the BIOS tick count
// and the time of day from PCHOST_CLOCK, carried and wrapped at midnight.
#include <gtest/gtest.h>

#include "pc/pc_time.h"
#include "pc/timer.h"
#include "tests/pc/machine_fixture.h"

namespace {

TEST(Clock, BiosTicksCountAt1193182Over65536Hz) {
  struct Case {
    uint64_t ns;
    uint64_t ticks;
  };
  const Case cases[] = {
      {0, 0},
      {54925401, 0},
      {54925402, 1},                             // ceil(65,536 x 10^9 / 1,193,182)
      {1000000000, 18},                          // 18.2 a second
      {3600ULL * 1000000000, 65543},             // an hour
      {86400ULL * 1000000000, 1573042},          // a day: 1,573,042.6
      {400ULL * 86400 * 1000000000, 629217070},  // far past where a 64-bit product would overflow
  };
  for (const Case& c : cases) EXPECT_EQ(pc::detail::BiosTicksAt(c.ns), c.ticks) << c.ns;
  for (uint64_t t : {uint64_t{0}, uint64_t{54925401}, uint64_t{54925402}, uint64_t{999999999}}) {
    const uint64_t next = pc::detail::NextBiosTickTime(t);
    EXPECT_EQ(pc::detail::BiosTicksAt(next), pc::detail::BiosTicksAt(t) + 1) << t;
    EXPECT_EQ(pc::detail::BiosTicksAt(next - 1), pc::detail::BiosTicksAt(t)) << t;
  }
}

TEST(Clock, TimeOfDayCarriesAndWrapsAtMidnight) {
  struct Case {
    const char* clock;
    unsigned delay_ms;
    const char* shows;
  };
  const Case cases[] = {
      {"", 0, "00:00:00.00"},
      {"09:00:00.00", 9, "09:00:00.00"},  // 9 ms: not yet a hundredth
      {"09:00:00.00", 10, "09:00:00.01"},
      {"09:59:59.99", 10, "10:00:00.00"},
      {"23:59:59.95", 40, "23:59:59.99"},
      {"23:59:59.95", 50, "00:00:00.00"},
      {"23:30:00.00", 40 * 60000 + 1230, "00:10:01.23"},
  };
  for (const Case& c : cases) {
    pc_test::SetEnv("PCHOST_CLOCK", c.clock);
    pc_test::ReloadSettings();
    pc_test::FreshMachine();
    pc::DelayMs(c.delay_ms);
    const pc::TimeOfDay t = pc::GetTimeOfDay();
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds,
                  t.hundredths);
    EXPECT_STREQ(shown, c.shows) << c.clock << " + " << c.delay_ms << " ms";
  }
  pc_test::SetEnv("PCHOST_CLOCK", "");
  pc_test::ReloadSettings();
}

}  // namespace
