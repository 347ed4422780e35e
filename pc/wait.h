// SPDX-License-Identifier: MIT
// Inside the layer: the few calls through which the program's waits and
// port reads reach the backend's Sleep and Poll.
#pragma once

#include <cstdint>

namespace pc::detail {

uint64_t Now();
// Time passes until deadline; close requests are handled on the way.
void PassTimeUntil(uint64_t deadline);
// One wait for input that ends at the deadline at the latest.
void WaitForInput(uint64_t deadline);
// A port access between waits: the backend's Poll, then close requests.
void PollPorts();
// A read of the clock or the status port. A program that spins on one
// instead of calling a wait would never see it change where time moves only
// in waits: after many reads with the clock standing still, the read waits
// until next_change.
void NoteSpinRead(uint64_t next_change);

}  // namespace pc::detail
