// SPDX-License-Identifier: MIT
// The headless machine with its display adapter missing: Open says so, and
// every video query is answered as on a PC without one.
#include "pc/none/none_backend.h"

#include "pc/headless/headless_backend.h"

namespace pc::detail {

namespace {

bool OpenNoAdapter() {
  return false;
}

}  // namespace

const Backend& NoneBackend() {
  static const Backend none = [] {
    Backend backend = HeadlessBackend();
    backend.name = "none";
    backend.Open = OpenNoAdapter;
    return backend;
  }();
  return none;
}

}  // namespace pc::detail
