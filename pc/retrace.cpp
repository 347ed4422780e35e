// SPDX-License-Identifier: MIT
// The input status register and the retrace waits: bit 3 of port 3DAh is set
// for 1 ms at the start of each 1/70 s refresh, and the waits let the clock
// run to the edge they look for instead of spinning on the port.
#include "pc/retrace.h"

#include "pc/backend.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/wait.h"

namespace pc {

namespace {

// The next moment at which bit 3 changes.
uint64_t NextRetraceEdge(uint64_t now) {
  if (detail::InRetrace(now)) {
    return detail::RetraceStart(detail::RetraceAt(now)) + detail::kRetraceLengthNs;
  }
  return detail::RetraceStart(detail::RetraceAt(now) + 1);
}

}  // namespace

uint8_t InputStatus() {
  detail::PollPorts();
  detail::NoteSpinRead(NextRetraceEdge(detail::Now()));
  // Bit 0 (display disabled) is set along with bit 3 during the retrace.
  return detail::InRetrace(detail::Now()) ? 0x09 : 0x00;
}

void WaitWhileRetrace() {
  const uint64_t now = detail::Now();
  if (!detail::InRetrace(now)) return;
  detail::PassTimeUntil(NextRetraceEdge(now));
}

void WaitUntilRetrace() {
  const uint64_t now = detail::Now();
  if (detail::InRetrace(now)) return;
  detail::PassTimeUntil(NextRetraceEdge(now));
  detail::ActiveBackend().Present();
}

}  // namespace pc
