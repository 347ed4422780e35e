// SPDX-License-Identifier: MIT
// Waiting for a thing itself, not for a time: a condition polled, or a
// line a child writes, each with a bound, and a failure that names what
// did not come. A fixed sleep passes on an idle machine and fails on a
// busy one; these wait as long as the thing takes, up to the bound.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace support {

// Polls `ready` every `poll_ms` until it holds (success) or `timeout_ms`
// passed: then the failure "WHAT did not come within N ms".
testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& ready,
                                 int timeout_ms = 20000, int poll_ms = 50);

// Reads the lines a child writes into `fd` until one is `line` (success),
// its end or `timeout_ms` (the failure names the line and the last one
// read); `pending` keeps what came after it, as ReadLine's does.
testing::AssertionResult WaitForLine(int fd, std::string* pending, const std::string& line,
                                     int timeout_ms = 20000);

}  // namespace support
