// SPDX-License-Identifier: MIT
// The bounded waits for a thing itself.
#include "tests/support/wait.h"

#include <chrono>
#include <thread>

#include "tests/support/processes.h"

namespace support {

// Both waits fix an end on the monotonic clock and return a gtest result whose failure says what
// was missing. WaitFor polls a condition, WaitForLine reads a child's lines through ReadLine.
testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& ready,
                                 int timeout_ms, int poll_ms) {
  const long end = MonotonicMs() + timeout_ms;
  for (;;) {
    // Tested before the clock, so even a timeout of 0 gives the condition one try.
    if (ready()) return testing::AssertionSuccess();
    if (MonotonicMs() >= end) {
      return testing::AssertionFailure() << what << " did not come within " << timeout_ms << " ms";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

testing::AssertionResult WaitForLine(int fd, std::string* pending, const std::string& line,
                                     int timeout_ms) {
  const long end = MonotonicMs() + timeout_ms;
  std::string last = "(none)";
  // Each read gets only the time left: after 300 of 1000 ms, the next may take 700, so a chatty
  // child cannot stretch the bound.
  for (long left = timeout_ms; left > 0; left = end - MonotonicMs()) {
    // "" is the bound passed or the child's end: nothing more will come.
    const std::string got = ReadLine(fd, pending, static_cast<int>(left));
    if (got == line) return testing::AssertionSuccess();
    if (got.empty()) break;
    last = "\"" + got + "\"";
  }
  return testing::AssertionFailure() << "the line \"" << line << "\" did not come within "
                                     << timeout_ms << " ms (the last line: " << last << ")";
}

}  // namespace support
