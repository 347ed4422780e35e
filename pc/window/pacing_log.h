// SPDX-License-Identifier: MIT
// A measuring aid, off unless PCHOST_PACING_LOG names a file: the time of
// every picture the machine had shown (one a retrace while a program plays),
// written out when the program ends, one number of nanoseconds since its
// start a line.
#pragma once

#include <cstdint>

namespace pc::window {

// Opens the file of PCHOST_PACING_LOG; one that cannot be written is refused
// like a bad setting (one line, exit code 125).
void PacingLogOpen();
void PacingLogRecord(uint64_t ns);
void PacingLogClose();

}  // namespace pc::window
