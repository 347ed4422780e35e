// SPDX-License-Identifier: MIT
// Typematic repeat as a schedule of one key: a plain state record driven by
// the backend's event handling and its sleeps.
#include "pc/key_repeat.h"

namespace pc::detail {

void RepeatPressed(KeyRepeat* repeat, Key key, uint64_t now) {
  repeat->key = key;
  repeat->next = now + kRepeatDelayNs;
}

void RepeatReleased(KeyRepeat* repeat, Key key) {
  if (repeat->key == key) repeat->key = -1;
}

Key RepeatDue(KeyRepeat* repeat, uint64_t now) {
  if (repeat->key < 0 || now < repeat->next) return -1;
  repeat->next += kRepeatPeriodNs;
  if (repeat->next <= now) repeat->next = now + kRepeatPeriodNs;
  return repeat->key;
}

uint64_t RepeatDeadline(const KeyRepeat& repeat) {
  return repeat.key < 0 ? UINT64_MAX : repeat.next;
}

}  // namespace pc::detail
