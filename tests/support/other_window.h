// SPDX-License-Identifier: MIT
// A window of the test's own on the test program's X server, to take the
// focus away from a program's window: it has no keys of its own, so any key
// it is sent does nothing (an X client such as xlogo ends on some keys).
#pragma once

#include <string>

namespace support {

class OtherWindow {
 public:
  OtherWindow() = default;
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  ~OtherWindow();
  // Maps a small window at the screen's corner; true once it is mapped.
  bool Open();
  // Its id as xdotool writes it ("" before Open).
  std::string id() const;

 private:
  void* display_ = nullptr;  // the Xlib connection
  unsigned long window_ = 0;
};

}  // namespace support
