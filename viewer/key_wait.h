// SPDX-License-Identifier: MIT
// The key wait that turns the first accepted key into the exit code, and
// the keyboard test started by "&".
#pragma once

#include <cstdint>

namespace kw {

[[noreturn]] void WaitForChoice();
// Returns at Esc; a close request during the test ends the run with 0.
void RunKeyboardTest();
void WriteDecimal(uint16_t value);

}  // namespace kw
