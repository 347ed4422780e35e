// SPDX-License-Identifier: MIT
// The main of the test programs whose tests drive the machine without
// pc::Start: as a program does until Start chooses, they run on the
// headless backend (virtual time, no keys until a test gives a script).
#include <gtest/gtest.h>

#include "pc/headless/headless_backend.h"

int main(int argc, char** argv) {
  pc::detail::RunHeadlessUntilStart();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
