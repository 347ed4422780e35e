// SPDX-License-Identifier: MIT
// The PC's clocks as arithmetic on one count of nanoseconds since start: the
// 70 Hz vertical retrace, the BIOS tick (kPitHz / kPitDivisor) and the time
// of day. Every backend's time goes through these, so all of them agree.
#pragma once

#include <cstdint>

namespace pc::detail {

inline constexpr uint64_t kNanoseconds = 1000000000ULL;  // in a second
inline constexpr uint64_t kRetracesPerSecond = 70;
inline constexpr uint64_t kRetraceLengthNs = 1000000;  // 1 ms
// The timer chip's input clock, the one figure of the PIT's frequency: the
// crystal's 14.31818 MHz / 12 = 1,193,181.8 Hz, to the nearest hertz. The
// BIOS tick (kPitHz / kPitDivisor, about 18.2 a second) counts with it, and
// the speaker's lowest tone (kLowestTone, speaker.h) is derived from it.
// The 1,193,181 that a DOS run-time's tone routine divides by the frequency
// is the same clock truncated, and gives the same floor.
inline constexpr uint64_t kPitHz = 1193182;
// The BIOS tick's divisor, and the range of the chip's 16-bit counters.
inline constexpr uint64_t kPitDivisor = 65536;
inline constexpr uint32_t kHundredthsPerDay = 8640000;

// floor(a * b / c) without overflow; the result must fit in 64 bits.
constexpr uint64_t MulDiv(uint64_t a, uint64_t b, uint64_t c) {
  __extension__ using Wide = unsigned __int128;
  return static_cast<uint64_t>(static_cast<Wide>(a) * b / c);
}

// Retrace n (n >= 1) begins here.
constexpr uint64_t RetraceStart(uint64_t n) {
  return MulDiv(n, kNanoseconds, kRetracesPerSecond);
}

// The number of the last retrace that began at or before t (0: none yet).
constexpr uint64_t RetraceAt(uint64_t t) {
  uint64_t n = MulDiv(t, kRetracesPerSecond, kNanoseconds);
  while (RetraceStart(n + 1) <= t) ++n;
  while (n > 0 && RetraceStart(n) > t) --n;
  return n;
}

constexpr bool InRetrace(uint64_t t) {
  const uint64_t n = RetraceAt(t);
  return n >= 1 && t < RetraceStart(n) + kRetraceLengthNs;
}

constexpr uint64_t BiosTicksAt(uint64_t t) {
  return MulDiv(t, kPitHz, kPitDivisor * kNanoseconds);
}

// The first moment at which the tick count exceeds its value at t.
constexpr uint64_t NextBiosTickTime(uint64_t t) {
  const uint64_t next = BiosTicksAt(t) + 1;
  const uint64_t denominator = kPitDivisor * kNanoseconds;
  // ceil(next * denominator / kPitHz)
  uint64_t time = MulDiv(next, denominator, kPitHz);
  if (BiosTicksAt(time) < next) ++time;
  return time;
}

// The time of day in hundredths since midnight, start_hundredths at t = 0.
constexpr uint32_t HundredthsAt(uint32_t start_hundredths, uint64_t t) {
  return static_cast<uint32_t>((start_hundredths + t / 10000000ULL) % kHundredthsPerDay);
}

}  // namespace pc::detail
