// A measuring aid, off unless PCHOST_PACING_LOG names a file: the time of
// every picture shown (one a retrace while a program plays), written out
// when the program ends, one number of nanoseconds since its start a line.
#pragma once

#include <cstdint>

namespace pc::window {

// Reads PCHOST_PACING_LOG; a file that cannot be written is refused like a
// bad setting (one line, exit code 2).
void PacingLogOpen();
void PacingLogRecord(uint64_t ns);
void PacingLogClose();

}  // namespace pc::window
