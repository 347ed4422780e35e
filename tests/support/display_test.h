// SPDX-License-Identifier: MIT
// A test on the test program's X server: skipped, with the reason, where
// the server cannot start.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/x_display.h"

namespace support {

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    if (TestDisplay(&error).empty()) GTEST_SKIP() << "no X server for the window tests: " << error;
  }
};

}  // namespace support
