// SPDX-License-Identifier: MIT
// The keyboard: keys from the backends become set-1 bytes for the program's
// INT 9 handler (through port 60h) and BIOS pairs in the 16-entry type-ahead
// queue, with the shift-state byte kept as the BIOS keeps it.
#include "pc/keyboard.h"

#include <atomic>

#include "pc/backend.h"
#include "pc/keys.h"
#include "pc/pc_time.h"
#include "pc/power.h"
#include "pc/wait.h"

namespace pc {

namespace {

constexpr int kQueueSize = 16;

InterruptHandler g_vector = nullptr;
std::atomic<uint8_t> g_port{0};
std::atomic<uint8_t> g_shift_flags{detail::kNumLockFlag};
uint16_t g_queue[kQueueSize];
int g_queue_head = 0;
int g_queue_count = 0;
bool g_down[detail::kKeyCount];

void SendByte(uint8_t byte) {
  g_port.store(byte);
  InterruptHandler handler = g_vector;
  if (handler == nullptr) return;  // the BIOS's own handler keeps nothing of it
  detail::EnterDelivery();
  handler();
  detail::LeaveDelivery();
}

void QueuePair(uint16_t pair) {
  if (g_queue_count == kQueueSize) return;  // a full buffer drops the key (and beeps)
  g_queue[(g_queue_head + g_queue_count) % kQueueSize] = pair;
  ++g_queue_count;
}

void SetFlag(uint8_t flag, bool on) {
  const uint8_t flags = g_shift_flags.load();
  g_shift_flags.store(on ? static_cast<uint8_t>(flags | flag)
                         : static_cast<uint8_t>(flags & ~flag));
}

bool IsDown(const char* name) {
  const detail::Key key = detail::KeyFromName(name);
  return key != detail::kNoKey && g_down[key];
}

// Modifiers and locks change the shift state; true when the key is one.
bool UpdateShiftState(detail::Key key, bool down, bool repeat) {
  const uint8_t flag = detail::ShiftFlagOf(key);
  switch (flag) {
    case 0:
      return false;
    case detail::kCtrlFlag:
      SetFlag(flag, down || IsDown("LCtrl") || IsDown("RCtrl"));
      break;
    case detail::kAltFlag:
      SetFlag(flag, down || IsDown("LAlt") || IsDown("RAlt"));
      break;
    case detail::kNumLockFlag:
    case detail::kCapsLockFlag:
    case detail::kScrollLockFlag:
      // A lock toggles on the first make code only, not on the repeats.
      if (down && !repeat) SetFlag(flag, (g_shift_flags.load() & flag) == 0);
      break;
    default:  // a Shift key
      SetFlag(flag, down);
      break;
  }
  return true;
}

// A program waiting for a key shows what it drew, whether or not it waited
// for a retrace first.
void WaitForKeyShowingPicture() {
  if (!detail::InsideDelivery()) detail::ActiveBackend().Present();
  detail::WaitForInput(detail::kForever);
}

}  // namespace

namespace detail {

void DeliverKey(Key key, bool down) {
  if (key < 0 || key >= kKeyCount) return;
  const KeyInfo& k = kKeys[key];
  const bool repeat = down && g_down[key];
  g_down[key] = down;
  // The BIOS's handler sees the key as well (the queue fills whatever
  // handler the program installed).
  const bool modifier = UpdateShiftState(key, down, repeat);
  if (down && !modifier) {
    const uint16_t pair = BiosPair(key, g_shift_flags.load());
    if (pair != 0) QueuePair(pair);
  }
  if (k.grey) SendByte(0xE0);
  SendByte(down ? k.make : static_cast<uint8_t>(k.make | 0x80));
}

void DeliverByte(uint8_t byte) {
  SendByte(byte);
}

void ResetKeyboard() {
  g_vector = nullptr;
  g_port.store(0);
  g_shift_flags.store(kNumLockFlag);  // a PC BIOS switches Num Lock on at boot
  g_queue_head = 0;
  g_queue_count = 0;
  for (bool& d : g_down) d = false;
}

}  // namespace detail

InterruptHandler GetKeyboardVector() {
  return g_vector;
}
void SetKeyboardVector(InterruptHandler handler) {
  g_vector = handler;
}
uint8_t ReadKeyboardPort() {
  return g_port.load();
}

void IdleForKey() {
  WaitForKeyShowingPicture();
}

void WriteShiftFlags(uint8_t flags) {
  g_shift_flags.store(flags);
}
uint8_t ReadShiftFlags() {
  return g_shift_flags.load();
}

uint16_t ReadKey() {
  detail::PollPorts();
  while (g_queue_count == 0) {
    if (detail::InsideDelivery()) return 0;  // nothing can arrive inside a handler
    WaitForKeyShowingPicture();
  }
  const uint16_t pair = g_queue[g_queue_head];
  g_queue_head = (g_queue_head + 1) % kQueueSize;
  --g_queue_count;
  return pair;
}

bool KeyWaiting() {
  detail::PollPorts();
  if (g_queue_count == 0) detail::WaitForInput(detail::NextBiosTickTime(detail::Now()));
  return g_queue_count > 0;
}

}  // namespace pc
