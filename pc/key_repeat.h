// SPDX-License-Identifier: MIT
// The PC keyboard's own typematic repeat, in place of the host's: the last
// key pressed and still held repeats after 500 ms, then 10.9 times a second,
// until it is released or another key goes down. For the backends whose host
// reports keys going down and up (the window, a browser page), so that a
// held key feels the same on every machine.
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace pc::detail {

inline constexpr uint64_t kRepeatDelayNs = 500'000'000;
inline constexpr uint64_t kRepeatPeriodNs = 91'743'119;  // 10^9 / 10.9

struct KeyRepeat {
  Key key = -1;       // the key that repeats, -1: none
  uint64_t next = 0;  // when it repeats next (ns)
};

void RepeatPressed(KeyRepeat* repeat, Key key, uint64_t now);
void RepeatReleased(KeyRepeat* repeat, Key key);
// The key whose repeat is due at `now`, or -1; a due repeat moves the next
// one a period on (after a long stall it resumes from now, without a burst).
Key RepeatDue(KeyRepeat* repeat, uint64_t now);
// When the next repeat is due, UINT64_MAX when none is.
uint64_t RepeatDeadline(const KeyRepeat& repeat);

}  // namespace pc::detail
