// SPDX-License-Identifier: MIT
// How the program's calls let time pass: every wait of the layer ends up in
// the backend's Sleep through these few functions, and close requests are
// handled on the way out of each.
#include "pc/wait.h"

#include "pc/backend.h"
#include "pc/power.h"

namespace pc::detail {

uint64_t Now() {
  return ActiveBackend().Now();
}

void PassTimeUntil(uint64_t deadline) {
  if (InsideDelivery()) return;  // a keyboard handler must not wait
  HandleCloseRequest();
  const Backend& backend = ActiveBackend();
  while (backend.Now() < deadline) {
    backend.Sleep(deadline, false);
    HandleCloseRequest();
  }
}

void WaitForInput(uint64_t deadline) {
  if (InsideDelivery()) return;
  // A close that arrived while the program was busy is this wait's input.
  if (HandleCloseRequest()) return;
  ActiveBackend().Sleep(deadline, true);
  HandleCloseRequest();
}

namespace {

constexpr int kSpinReads = 1000;
uint64_t g_last_read_time = 0;
int g_same_time_reads = 0;

}  // namespace

void NoteSpinRead(uint64_t next_change) {
  const uint64_t now = Now();
  if (now != g_last_read_time) {
    g_last_read_time = now;
    g_same_time_reads = 0;
  } else if (++g_same_time_reads >= kSpinReads) {
    g_same_time_reads = 0;
    PassTimeUntil(next_change);
  }
}

void PollPorts() {
  if (InsideDelivery()) return;
  ActiveBackend().Poll();
  HandleCloseRequest();
}

}  // namespace pc::detail
