// SPDX-License-Identifier: MIT
// The BIOS tick count, the DOS time of day and the millisecond delay, all
// read from the backend's one clock.
#include "pc/timer.h"

#include <chrono>
#include <ctime>

#include "pc/pc_time.h"
#include "pc/platform.h"
#include "pc/power.h"
#include "pc/settings.h"
#include "pc/wait.h"

namespace pc {

namespace detail {

namespace {

bool g_day_start_known = false;
uint32_t g_day_start = 0;

}  // namespace

uint32_t DayStart() {
  if (VirtualClock()) return GetSettings().clock_hundredths;
  if (!g_day_start_known) {
    // The host's time of day at the first read, carried on by the PC's own
    // clock: while the PC is suspended (its window left) no time passes for
    // the program, the time of day included.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(
                                now - std::chrono::system_clock::from_time_t(seconds))
                                .count() /
                            10;
    tm local = {};
    LocalTimeOf(seconds, &local);
    const uint32_t host = static_cast<uint32_t>(
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + hundredths);
    // A leap second counts as the day's last.
    const uint32_t passed = static_cast<uint32_t>(Now() / 10000000ULL % kHundredthsPerDay);
    SetDayStart((host % kHundredthsPerDay + kHundredthsPerDay - passed) % kHundredthsPerDay);
  }
  return g_day_start;
}

void SetDayStart(uint32_t hundredths) {
  g_day_start = hundredths % kHundredthsPerDay;
  g_day_start_known = true;
}

}  // namespace detail

uint32_t BiosTicks() {
  detail::PollPorts();
  detail::NoteSpinRead(detail::NextBiosTickTime(detail::Now()));
  return static_cast<uint32_t>(detail::BiosTicksAt(detail::Now()));
}

TimeOfDay GetTimeOfDay() {
  detail::PollPorts();
  constexpr uint64_t kHundredthNs = 10000000;
  detail::NoteSpinRead((detail::Now() / kHundredthNs + 1) * kHundredthNs);
  const uint32_t hundredths = detail::HundredthsAt(detail::DayStart(), detail::Now());
  TimeOfDay time;
  time.hundredths = static_cast<uint8_t>(hundredths % 100);
  time.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
  time.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
  time.hours = static_cast<uint8_t>(hundredths / 360000);
  return time;
}

void DelayMs(unsigned milliseconds) {
  detail::PassTimeUntil(detail::Now() + uint64_t{milliseconds} * 1000000);
}

}  // namespace pc
